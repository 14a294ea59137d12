// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/link_port_control.h"

#include "link/controller_link.h"
#include "link/poll_thread.h"

namespace tarvok::app {

// Keeps references to the link and the poll thread, so both must outlive this object; the two text
// callbacks are stored, not called, until openPort.
LinkPortControl::LinkPortControl(link::ControllerLink& link, link::TComThread& pollThread,
                                 Text openText, Text errorText)
    : link_(link), pollThread_(pollThread), openText_(std::move(openText)),
      errorText_(std::move(errorText))
{
}

link::PollHold LinkPortControl::holdPolling()
{
    // Passes on whatever hold the poll thread itself gives.
    return pollThread_.hold();
}

void LinkPortControl::closePort()
{
    link_.closePort();
}

PortControl::Opened LinkPortControl::openPort(int comPort, int comSpeed)
{
    Opened opened;
    // Initial gets the texts current at this moment and returns the status message, while ok comes
    // from PortOpen() afterwards.
    opened.message = link_.Initial(comPort, comSpeed, openText_(), errorText_());
    opened.ok = link_.PortOpen();
    return opened;
}

} // namespace tarvok::app
