// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "reports/report.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

#include <vector>

namespace tarvok::testing {

// Records held in memory: one list of texts per record, in field order.
class ListSource : public reports::RecordSource {
public:
    ListSource(QStringList fields, std::vector<QStringList> rows)
        : m_fields(std::move(fields)), m_rows(std::move(rows))
    {
    }
    bool first() override
    {
        m_at = 0;
        return m_at < m_rows.size();
    }
    bool next() override { return ++m_at < m_rows.size(); }
    QString text(const QString& field) const override
    {
        const qsizetype i = m_fields.indexOf(field);
        return i < 0 || m_at >= m_rows.size() ? QString() : m_rows[m_at].at(i);
    }

private:
    QStringList m_fields;
    std::vector<QStringList> m_rows;
    std::size_t m_at = 0;
};

// The Text primitives of a page, in drawing order.
inline QList<reports::Primitive> textsOf(const reports::Page& page)
{
    QList<reports::Primitive> out;
    for (const reports::Primitive& p : page.items)
        if (p.kind == reports::Primitive::Kind::Text)
            out.append(p);
    return out;
}

inline QStringList stringsOf(const reports::Page& page)
{
    QStringList out;
    for (const reports::Primitive& p : textsOf(page))
        out.append(p.text);
    return out;
}

// Runs a tool; its standard output, or a null string when it cannot run.
inline QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace tarvok::testing
