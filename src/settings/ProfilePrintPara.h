/*
 * Lists the print parameters once, in a table macro that applies a given macro X to each row. The
 * struct expands the table into one member per row and loadFromConfig expands it into one
 * assignment per row, so a parameter cannot be declared and then forgotten when loading. After a
 * load the object keeps no link to the settings; its readers work on the fields alone. Because a
 * field's name is also its settings key, renaming a row changes which stored value is read.
 */
#pragma once

#include <QString>

// The print parameters of one profile of the current printer as the slicer
// and the slice-file writers compute with them: a plain value, copied
// freely. Load it on the GUI thread before the job is queued and hand the
// copy to the job, so no job thread reads the settings while the GUI thread
// writes them.
//
// Each row: field type, field and settings key, conversion of the stored text.
#define VOLMIRAX_PROFILE_PRINT_FIELDS(X)                                                                         \
    X(float, normalExposureTime, Float)                                                                          \
    X(float, lightOffTime, Float)                                                                                \
    X(float, bottomLayerExposureTime, Float)                                                                     \
    X(int, bottomExposureTimeStrategy, Int)                                                                      \
    X(int, bottomLayerCount, Int)                                                                                \
    X(float, bottomLightOffTime, Float)                                                                          \
    X(float, edgeExposureMM, Float)                                                                              \
    X(float, bottomEdgeExposureMM, Float)                                                                        \
    X(float, edgeExposureTimeS, Float)                                                                           \
    X(float, bottomEdgeExposureTimeS, Float)                                                                     \
    X(double, layerHeight, Double)                                                                               \
    X(float, bottomLayerLiftHeight, Float)                                                                       \
    X(float, normalLayerLiftHeight, Float)                                                                       \
    X(float, bottomLayerLiftSpeed, Float)                                                                        \
    X(float, normalLayerLiftSpeed, Float)                                                                        \
    X(float, normalLayerDropSpeed, Float)                                                                        \
    X(float, bottomLayerLiftHeight2, Float)                                                                      \
    X(float, normalLayerLiftHeight2, Float)                                                                      \
    X(float, bottomLayerLiftSpeed2, Float)                                                                       \
    X(float, normalLayerLiftSpeed2, Float)                                                                       \
    X(float, normalLayerDropSpeed2, Float)                                                                       \
    X(float, normalLayerDropHeight2, Float)                                                                      \
    X(float, normalRestTimeBeforeLift, Float)                                                                    \
    X(float, normalRestTimeAfterRetract, Float)                                                                  \
    X(float, normalRestTimeAfterLift, Float)                                                                     \
    X(float, bottomLayerDropSpeed, Float)                                                                        \
    X(float, bottomLayerDropSpeed2, Float)                                                                       \
    X(float, bottomLayerDropHeight2, Float)                                                                      \
    X(float, bottomRestTimeBeforeLift, Float)                                                                    \
    X(float, bottomRestTimeAfterRetract, Float)                                                                  \
    X(float, bottomRestTimeAfterLift, Float)                                                                     \
    X(QString, startGcode, Text)                                                                                 \
    X(QString, layerGcode, Text)                                                                                 \
    X(QString, endGcode, Text)                                                                                   \
    X(float, bottomLightIntensityPWM, Float)                                                                     \
    X(float, normalLightIntensityPWM, Float)                                                                     \
    X(bool, bAntiAliasing, IntFlag)                                                                              \
    X(bool, bAntiAliasingVisible, IntFlag)                                                                       \
    X(int, antiAliasLevel, Int)                                                                                  \
    X(int, minGreyLevel, Int)                                                                                    \
    X(int, maxGreyLevel, Int)                                                                                    \
    X(bool, bImageBlur, IntFlag)                                                                                 \
    X(int, imageBlurPixel, Int)                                                                                  \
    X(bool, bInnerOutterCircleOffsetEnable, IntFlag)                                                             \
    X(float, innerCircleOffset, Float)                                                                           \
    X(float, outterCircleOffset, Float)                                                                          \
    X(float, circleParityDifference, Float)                                                                      \
    X(bool, bBottomInnerOutterCircleOffsetEnable, IntFlag)                                                       \
    X(float, bottomInnerCircleOffset, Float)                                                                     \
    X(float, bottomOutterCircleOffset, Float)                                                                    \
    X(bool, bImageMask, IntFlag)                                                                                 \
    X(QString, imageMaskFile, Text)                                                                              \
    X(bool, bDisplayCorrectEnable, IntFlag)                                                                      \
    X(float, displayCorrectLeftTopX, Float)                                                                      \
    X(float, displayCorrectLeftTopY, Float)                                                                      \
    X(float, displayCorrectRightTopX, Float)                                                                     \
    X(float, displayCorrectRightTopY, Float)                                                                     \
    X(float, displayCorrectLeftBottomX, Float)                                                                   \
    X(float, displayCorrectLeftBottomY, Float)                                                                   \
    X(float, displayCorrectRightBottomX, Float)                                                                  \
    X(float, displayCorrectRightBottomY, Float)                                                                  \
    X(bool, bSurfaceRoughEditable, IntFlag)                                                                      \
    X(int, surfaceRoughLevel, Int)                                                                               \
    X(int, maskGrayScaleUnit, Int)                                                                               \
    X(int, sliceExportPart, Int)                                                                                 \
    X(int, transitionLayerCount, Int)                                                                            \
    X(int, transitionLayerType, Int)                                                                             \
    X(int, printWaitMode, Int)                                                                                   \
    X(bool, bShrinkageXYRatio, IntFlag)                                                                          \
    X(bool, bVisibleShrinkageXYRatio, IntFlag)                                                                   \
    X(float, xShrinkageCompensation, Float)                                                                      \
    X(float, yShrinkageCompensation, Float)                                                                      \
    X(float, zShrinkageCompensation, Float)                                                                      \
    X(bool, bPrintTimeCompensationEnable, IntFlag)                                                               \
    X(int, softwareForecastTimeHour, Int)                                                                        \
    X(int, softwareForecastTimeMinute, Int)                                                                      \
    X(int, softwareForecastTimeSecond, Int)                                                                      \
    X(int, actualPrintingTimeHour, Int)                                                                          \
    X(int, actualPrintingTimeMinute, Int)                                                                        \
    X(int, actualPrintingTimeSecond, Int)                                                                        \
    X(int, printingLayer, Int)                                                                                   \
    X(float, layerPrintTime, Float)                                                                              \
    X(bool, isSupportTSMC, FloatFlag)                                                                            \
    X(bool, isZIDUV, FloatFlag)                                                                                  \
    X(bool, waitModeChangedVisible, IntFlag)                                                                     \
    X(bool, bottomLightOffTimeVisible, IntFlag)

// A load assigns every field, so loading a second profile into the same object leaves nothing of
// the first. The fields are filled independently and none is checked against another: when
// bImageBlur is false, imageBlurPixel still carries its stored value, so a reader has to test the
// flag before using the number. The same holds for the other pairs of a switch and its values, and
// for limits such as minGreyLevel and maxGreyLevel, whose order is not compared here.
struct ProfilePrintPara
{
// The empty braces give a new object defined contents before any load: numbers are 0, flags false
// and texts empty. The row (int, bottomLayerCount, Int) becomes "int bottomLayerCount{};". The
// conversion column is ignored here and matters only to the loader. An empty text therefore
// differs from what a load without a current printer leaves, and neither state can be told from
// the numbers, which are 0 in both.
#define VOLMIRAX_DECLARE_FIELD(type, name, conversion) type name{};
    // Members follow the row order, so inserting a row shifts any initialisation by position. A
    // new row needs an unused name, a type, and a conversion for which ProfilePrintPara.cpp has a
    // function named "convert" plus that word. The type and the conversion must fit each other,
    // because a mismatch can still compile: a float field with Int would hold whole numbers only,
    // and a double field with Float would turn 0.05 into about 0.0500000007. The table macro stays
    // defined after this header, since the loader expands it again.
    VOLMIRAX_PROFILE_PRINT_FIELDS(VOLMIRAX_DECLARE_FIELD)
#undef VOLMIRAX_DECLARE_FIELD

    // Fills every field for the named profile of the current printer. A
    // value the profile never stored is the printer's factory value; nothing
    // is written back. Without a current printer numbers read 0, flags
    // false and texts "not initial".
    void loadFromConfig(const QString& profileName);
};
