#pragma once

#include <QRandomGenerator>
#include <QString>

#include <initializer_list>

// Random part numbers and names built from the pieces that break naive quoting:
// apostrophes and runs of them, quotes, backslashes, NUL and other control characters,
// line breaks, characters outside the Basic Multilingual Plane, right-to-left and CJK
// text, and attempts to end the literal and run a second statement. Every text is
// valid UTF-16: a lone surrogate is no character a user can type.
class PartGenerator
{
public:
    explicit PartGenerator(quint32 seed);

    QString next();

private:
    QString piece();
    QString word();
    QString character(char32_t first, char32_t last);
    QString apostrophes();
    QString controlCharacter();
    QString oneOf(std::initializer_list<const char16_t *> texts);

    QRandomGenerator m_random;
};
