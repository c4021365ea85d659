/*
 * Keeps the message of the first bad field; later ones are ignored.
 */
#include "core/NumberFields.h"

#include "core/NumberText.h"

void NumberFields::noteBad_(const QString& field, const QString& text)
{
    if (firstBad_.isEmpty())
        firstBad_ = NumberText::notANumber(field, text);
}
