#pragma once

#include "friends/FriendTable.h"

#include <QStringList>

// A table holding `names` in slots 1, 2, ..., each as Latin-1 bytes.
inline palkeep::FriendTable tableOf(const QStringList& names)
{
    palkeep::FriendTable table;
    for (const QString& name : names)
        table.setSlot(++table.FriendCount, name.toLatin1().toStdString());
    return table;
}

// The entries in use, as Latin-1 text, so plain names compare with what a list row shows.
inline QStringList namesIn(const palkeep::FriendTable& table)
{
    QStringList names;
    for (int k = 1; k <= table.FriendCount; ++k) {
        const std::string_view text = palkeep::textForm(table.slot(k));
        names << QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
    return names;
}
