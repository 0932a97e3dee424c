#pragma once

// Friend tables built from a list of entries and shown as one line of text, so that a
// failed comparison prints both lists and tells no value from the empty text.
#include "friends/FriendTable.h"

#include <string>
#include <vector>

// A table holding `entries` in slots 1, 2, ...
inline palkeep::FriendTable tableOf(const std::vector<palkeep::EntryValue>& entries)
{
    palkeep::FriendTable table;
    for (const palkeep::EntryValue& entry : entries)
        table.setSlot(++table.FriendCount, entry);
    return table;
}

// The entries in use, slots 1 to FriendCount.
inline std::vector<palkeep::EntryValue> entriesIn(const palkeep::FriendTable& table)
{
    std::vector<palkeep::EntryValue> entries;
    for (int k = 1; k <= table.FriendCount; ++k)
        entries.push_back(table.slot(k));
    return entries;
}

// Entries as "[text]" each, "-" for no value, separated by spaces.
inline std::string describe(const std::vector<palkeep::EntryValue>& entries)
{
    std::string text;
    for (const palkeep::EntryValue& entry : entries) {
        if (!text.empty())
            text += ' ';
        text += entry ? "[" + *entry + "]" : "-";
    }
    return text;
}

inline std::string describe(const palkeep::FriendTable& table)
{
    return describe(entriesIn(table));
}
