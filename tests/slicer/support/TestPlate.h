#pragma once

// The plate the slicing-job tests compose their layers on, and the two
// image sizes they compose them at.

constexpr float plateWidth = 100.0f, plateDepth = 60.0f;

// 0.05 mm pixels.
constexpr int fineImageWidth = 2000, fineImageHeight = 1200;

// 0.2 mm pixels.
constexpr int coarseImageWidth = 500, coarseImageHeight = 300;
