#pragma once

// The web services at the program's start: the account signs in again and
// the feature switches and the update check are asked for, each only when
// the user has turned the services on (and, for the update check, wants
// it at start).
void startWebServices();
