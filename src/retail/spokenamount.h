#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Amounts read out in upper-case Chinese money words at the counter, one recorded sound per
// character (MEDIA/<character>.wav beside the executable).

// The money reading of a whole number of fen; empty when it has more than 18 digits (the
// caller shows MoneyTooLargeText()).
std::optional<QString> MoneyToChinese(qint64 fen);
// The same for an amount, cut toward zero to whole fen.
std::optional<QString> MoneyToChinese(double amount);
QString MoneyTooLargeText();

// Plays the characters of a money reading in order, waiting for each.
void SpeakAmount(const QString &text);
// Plays MEDIA/<name> (".wav" added when the name has no extension); the default sound when the
// file is missing.
void PlayVoiceFile(const QString &name);
// Characters start..start+count-1 (1-based, a double-byte character counts once);
// "ERROR_OVERSTRING" when start exceeds the text's length in GBK bytes.
QString MidText(const QString &text, int start, int count);
