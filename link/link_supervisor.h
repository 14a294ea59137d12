// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "link/controller_image.h"

namespace tarvok::link {

// What one poll step asks of the status panel and the event strip.
struct LinkView {
    enum class Text { Good, Bad }; // lngSviazGood / lngSviazBad
    enum class Event { None, LinkBad, LinkGood };

    // The plug the status picture shows; a lost link blinks between the two.
    enum class Plug { Connected, Disconnected };

    // False: the label and the picture stay as they are (text and plug below
    // are then meaningless).
    bool statusChanged = false;
    Text text = Text::Good;
    Plug plug = Plug::Connected;

    // LinkBad: the link was lost, an alarm event. LinkGood: the link came
    // (back), an ordinary event.
    Event event = Event::None;

    bool operator==(const LinkView&) const = default;
};

// Counts failed polls and turns each poll step's outcome into what the window
// shows. Runs wherever the step's follow-up runs; holds no lock of its own.
class LinkSupervisor {
public:
    // Back to the start state (everything 0), as at the main window's
    // creation.
    void reset();

    // portOpen: the port was open for this step; exchangeError: the link's
    // ExchangeError after the step (unchanged from the last exchange when the
    // port was closed and no exchange was made).
    LinkView step(bool portOpen, int exchangeError);

    int FailCount() const { return failCount_; }
    int LinkState() const { return linkState_; }
    int previousLinkState() const { return previousLinkState_; }
    int blinkPhase() const { return blinkPhase_; }

private:
    int failCount_ = 0;
    int linkState_ = 0;
    int previousLinkState_ = 0;
    int blinkPhase_ = 0;
};

// The plant-stopped bit (bit 7 of image byte 83), which the stop indicator
// shows after a good step.
bool plantStopped(const ControllerImage& image);

} // namespace tarvok::link
