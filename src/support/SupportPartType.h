#pragma once

// The kinds of support part, as stored in SupportPart::type and in project
// files. Which end of a part is which is fixed per kind (the connection
// rules rely on it).
enum SupportPartType : int {
    // start on the model surface; end at a pillar's start or a joint's centre.
    TopTip = 1,
    // start on a model surface below; end at a pillar's end or a joint's centre.
    TailTip = 2,
    // start is the upper end; vertical when both ends agree in x and y.
    Pillar = 3,
    // start at a pillar's lower end, end at a base's start.
    PillarFoot = 4,
    // start on top, end on the platform.
    Base = 5,
    // Built by the raft code only.
    RaftPiece = 6,
    // Centred on a top tip's start.
    TopBall = 7,
    // Centred on a tail tip's start.
    TailBall = 8,
    // Centred where tips, pillars and small pillars meet.
    Joint = 9,
    // Free bars between two points, rolled by -45 and +45 degrees.
    FlatBarMinus = 10,
    FlatBarPlus = 11,
    // Both ends at joint centres, start the higher one.
    SmallPillar = 12,
};
