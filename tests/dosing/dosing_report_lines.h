// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// A prepared page read back as lines of text: the texts that share a top
// edge, left to right, joined by " | ". What an operator reads off the paper.

#include "reports/report.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace tarvok::testing {

inline QStringList pageLines(const reports::Page& page)
{
    std::map<long, std::vector<std::pair<double, QString>>> rows;
    for (const reports::Primitive& p : page.items)
        if (p.kind == reports::Primitive::Kind::Text)
            rows[std::lround(p.rect.top() * 10)].emplace_back(p.rect.left(), p.text);
    QStringList lines;
    for (auto& [top, texts] : rows) {
        std::stable_sort(texts.begin(), texts.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList parts;
        for (const auto& t : texts)
            parts.append(t.second);
        lines.append(parts.join(QStringLiteral(" | ")));
    }
    return lines;
}

inline QStringList reportLines(const reports::PreparedReport& report)
{
    QStringList lines;
    for (const reports::Page& page : report.pages)
        lines += pageLines(page);
    return lines;
}

} // namespace tarvok::testing
