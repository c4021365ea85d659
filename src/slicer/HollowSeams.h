#pragma once

#include <QVector3D>

#include <vector>

// Closes the seams a hollow's inner surface keeps along its levels. The
// walls below and above a level are stitched separately, and each stitch
// splits the level's contour where it crosses the other level's, so one side
// of the level can hold a corner in the middle of the other side's edge. Such
// a corner is put into that edge too (its triangle split there), so that
// both sides share every edge. Where the stitches' pieces overlap (a triangle
// and its mirror image, edges used more than twice or twice the same way)
// they are taken out, every hole left is filled facing like its
// surroundings and, where one projection would fold the fill through the
// walls beside it, through another; where every fill would cross a wall,
// the patch around it is cleared and the wider hole filled. Pieces the
// fills closed on their own are dropped. Triangles are three corners each;
// corners are one vertex when their coordinates are equal.
class HollowSeams
{
public:
    // How far from an edge a corner may lie and still be taken into it: the
    // stitches round crossings to a 1/500 mm grid.
    static constexpr float tolerance = 0.003f;
    // A piece that encloses less than this (mm³) is no cavity: a cavity lies
    // a wall thickness inside the model on every side.
    static constexpr double emptyVolume = 0.01;

    static void weld(std::vector<QVector3D>& triangles);
};
