// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace command {

// How one text of a command is named and how it begins, wherever it is given
// or shown: a table of these is the one description of a command's fields for
// the window, the command line and the messages. `Texts` holds the texts.
template <typename Texts>
struct FieldEntry {
    const char* option;      // on the command line, after "--": "amplitud"
    const char* objectName;  // the window's field: "T2"
    const char* caption;     // beside the field and in the help: "Amplitud (V)"
    const char* shortName;   // where a message names the field: "Amplitud"
    const char* initialText; // what the field holds when the window opens
    int longestText;         // the most characters the field holds
    QString Texts::*text;    // where `Texts` keeps it
    // Only a finite number will do: infinitely many steps make a run that never ends.
    bool finiteOnly = false;
};

} // namespace command
