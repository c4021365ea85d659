#pragma once

// Hands the makers of the dental tools' named operations ("teethLayout",
// "toothStuffFull", "addBridgeLabel") to the operation registry. Start-up
// calls it once, on the GUI thread.
void installDentalOperations();
