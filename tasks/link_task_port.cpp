// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "tasks/link_task_port.h"

#include "link/controller_link.h"
#include "link/poll_thread.h"

namespace tarvok::tasks {

LinkTaskPort::LinkTaskPort(link::ControllerLink& link, link::TComThread& pollThread)
    : link_(link), pollThread_(pollThread)
{
}

link::PollHold LinkTaskPort::hold()
{
    return pollThread_.hold();
}

// The real poll thread writes the snapshot, so reading takes the same full hold as a transfer.
link::PollHold LinkTaskPort::holdForReading()
{
    return pollThread_.hold();
}

int LinkTaskPort::writeTaskBlock(const TaskBlock& block)
{
    // The block goes into the link's own buffer first; the error of that exchange is read back
    // after Trans returns.
    link_.taskBlock() = block;
    link_.Trans(1, 0, 2, 150, 0, TaskBlockSize);
    return link_.ExchangeError();
}

} // namespace tarvok::tasks
