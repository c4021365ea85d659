#pragma once

// The web services at the program's start: the account signs in again,
// the feature switches, the update check and the advert are asked for, each
// only when the user has turned the services on (the update check only when
// wanted at start); exports report their suffix when feedback is allowed.
void startWebServices();
