/*
 * Turns what a mesh reader counted as lost into one message, and tests triangles for coordinates
 * that are not finite. The reader fills the fields as it goes, takeTriangle adding to one of them,
 * and text then gives one sentence for each kind of loss that occurred, in a fixed order. The
 * refusal message is kept apart and does not appear in that text.
 */
#include "io/MeshReadNotes.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

QString MeshReadNotes::text() const
{
    // The struct has no tr of its own, so each sentence names its translation context; a changed
    // name would no longer find its translations.
    QStringList parts;
    if (nonFiniteTriangles > 0)
        parts << QCoreApplication::translate("MeshReadNotes",
                                             "%1 triangles with coordinates that are not numbers were left out.")
                     .arg(nonFiniteTriangles);
    // arg fills the lowest marker first, so the order of the two calls matters: 10 missing of 100
    // declared reads "10 triangles short of the 100".
    if (trianglesMissing > 0)
        parts << QCoreApplication::translate("MeshReadNotes",
                                             "The file ends %1 triangles short of the %2 it declares: it is not "
                                             "whole, and only the triangles it holds were loaded.")
                     .arg(trianglesMissing)
                     .arg(trianglesDeclared);
    if (textCutShort)
        parts << QCoreApplication::translate("MeshReadNotes",
                                             "The file ends inside a triangle: it is not whole, and only the "
                                             "triangles it holds were loaded.");
    if (modelsMissing > 0)
        parts << QCoreApplication::translate("MeshReadNotes",
                                             "The file ends before %1 of the %2 models it declares: it is not "
                                             "whole, and only the models it holds were loaded.")
                     .arg(modelsMissing)
                     .arg(modelsDeclared);
    // The two counts differ when one face has several bad indices: a single face with two of them
    // gives 1 and 2.
    if (facesOutOfRange > 0)
        parts << QCoreApplication::translate("MeshReadNotes",
                                             "%1 faces were left out: %2 of their indices name no vertex of the file.")
                     .arg(facesOutOfRange)
                     .arg(indicesOutOfRange);
    if (facesCut > 0)
        parts << QCoreApplication::translate("MeshReadNotes",
                                             "%1 faces were left out: their lines are too long to read.")
                     .arg(facesCut);
    if (placementsReset > 0)
        parts << QCoreApplication::translate("MeshReadNotes",
                                             "%1 model placements that were not numbers were set to 0.")
                     .arg(placementsReset);
    if (partsLeftOut > 0)
        parts << QCoreApplication::translate(
                     "MeshReadNotes", "%1 support parts with sizes or points that are not numbers were left out.")
                     .arg(partsLeftOut);
    // With no parts the result is an empty string, which callers can take as nothing to report.
    return parts.join(QLatin1Char(' '));
}

bool MeshReadNotes::isFinite(const QVector3D& v)
{
    // Refuses NaN and both infinities; one such coordinate is enough.
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

bool MeshReadNotes::takeTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    if (isFinite(a) && isFinite(b) && isFinite(c))
        return true;
    // Counted once per triangle, however many corners are bad. The caller has to drop the triangle
    // itself when it gets false, and should ask once per triangle to keep the count right.
    ++nonFiniteTriangles;
    return false;
}
