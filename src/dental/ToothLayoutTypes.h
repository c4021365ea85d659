#pragma once

#include <QVector2D>

#include <cstdint>
#include <vector>

class Model;

// A grid cell of the tooth arch layout.
struct ToothCell
{
    int col = 0;
    int row = 0;
};

using ToothCells = std::vector<ToothCell>;

enum class ToothItemKind : uint8_t { FullArch = 0, ShallowArch = 1, Plain = 2, Small = 3, Outside = 4 };

// One model of the tooth arch layout: its footprint and the four turns of it
// (base edge along +X, -X, +Y, -Y) as grid cells with their cell boxes.
struct ToothLayoutItem
{
    Model* model = nullptr;
    ToothItemKind kind = ToothItemKind::Plain;
    // The halo around the model's shadow, then the cells it encloses.
    std::vector<QVector2D> outline;
    QVector2D baseStart, baseEnd;
    float angle[4] = {0, 0, 0, 0};
    ToothCells cells[4];
    ToothCell startCellX[2], endCellX[2];
    ToothCell startCellY[2], endCellY[2];
    int archDepth = 0;
    int minX[4] = {0, 0, 0, 0}, maxX[4] = {0, 0, 0, 0};
    int minY[4] = {0, 0, 0, 0}, maxY[4] = {0, 0, 0, 0};
    int length = 0;
    int depth = 0;
    uint8_t placed = 0;
    int area = 0;
};

// Two full arches nested into one another, handled as one shape.
struct ArchPair
{
    int first = 0;
    int second = 0;
    QVector2D offset; // the second arch relative to the first, mm
    QVector2D shift;  // moves the combined outline's lower-left corner to the origin
    ToothCells cellsX, cellsY;
    float angleX = 0.0f, angleY = 0.0f;
    int boxX[4] = {0, 0, 0, 0}; // minX, maxX, minY, maxY
    int boxY[4] = {0, 0, 0, 0};
    uint8_t placed = 0;
    int area = 0;
};

// One placed model or pair of a row.
struct ToothLayoutEntry
{
    uint8_t isPair = 0;
    int index = 0;
    uint8_t useX = 0;
    uint8_t orient = 0;
    int col = 0;
    int row = 0;
};

// One plate row of the arch layout.
struct ToothLayoutRow
{
    std::vector<ToothLayoutEntry> entries;
    std::vector<ToothCells> footprints;
    int topRow = 0;
    int depth = 0;
    int area = 0;

    void appendShiftedCells(const ToothCells& cells, int col, int row);
};
