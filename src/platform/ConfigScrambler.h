#pragma once

#include <QByteArray>

// The scrambler of the small settings files that should not read as plain
// text in an editor (the machine information, the remembered login and
// printer access): each byte is combined with two repeating keys. Applying
// it twice gives back the bytes it was first given, so the same call is
// used before writing and after reading. It hides text from a casual look;
// it protects nothing.
void scrambleConfigBytes(QByteArray& data);
