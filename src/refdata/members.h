#pragma once

#include "platform/prompt.h"

#include <QGuiApplication>
#include <QString>

class QWidget;

// Small pieces the member windows share.
namespace Members {

// A message box without an icon, under the program's name.
inline void plainMessage(const QString &text, QWidget *parent)
{
    Prompt::plain(text, parent);
}

} // namespace Members
