// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "link/link_supervisor.h"

namespace tarvok::link {

void LinkSupervisor::reset()
{
    *this = LinkSupervisor{};
}

LinkView LinkSupervisor::step(bool portOpen, int exchangeError)
{
    LinkView view;
    // A port that was closed under a link that had been up (the settings
    // dialog reopened it at a device that is not there) is no link, even
    // though the last exchange made was good: count it as one without a
    // reply. A port that never opened leaves the link state unknown.
    if (!portOpen && exchangeError == ExchangeOk && linkState_ != 0)
        exchangeError = ExchangeNoReply;
    const bool failed = exchangeError != ExchangeOk || !portOpen;
    if (failed) {
        if (exchangeError > 0 && failCount_ < 4)
            ++failCount_;
        if (failCount_ > 3) {
            view.statusChanged = true;
            view.text = LinkView::Text::Bad;
            linkState_ = 2;
            view.plug = blinkPhase_ == 0 ? LinkView::Plug::Disconnected : LinkView::Plug::Connected;
            blinkPhase_ ^= 1;
        }
    } else {
        failCount_ = 0;
        view.statusChanged = true;
        view.text = LinkView::Text::Good;
        linkState_ = 1;
        view.plug = LinkView::Plug::Connected;
    }

    if (linkState_ != previousLinkState_) {
        if (linkState_ == 2)
            view.event = LinkView::Event::LinkBad;
        else if (linkState_ == 1)
            view.event = LinkView::Event::LinkGood;
    }
    previousLinkState_ = linkState_;
    return view;
}

bool plantStopped(const ControllerImage& image)
{
    return (image.main[83] & 0x80) != 0;
}

} // namespace tarvok::link
