#pragma once

// Empties a container and hands its memory back. `c = {}` does not: the
// braces pick the initializer-list assignment, which keeps the capacity, so
// a released work array would stay mapped until its owner dies.
template <typename Container>
void releaseStorage(Container& c)
{
    Container().swap(c);
}
