/*
 * Queues mesh-edit requests as a job and builds the line overlay for the face under the mouse. The
 * request methods note what was asked and put this one object on the job queue. Apart from that,
 * paintPickedFace takes the hovered model and face from the view state, finds the face sets with
 * that model's id and lets pickedFaceLines turn the triangle into coloured vertices. faceSetMutex
 * is held while the sets are walked or emptied.
 */
#include "io/MeshFaceSet.h"

#include "core/DistanceQueries.h"
#include "core/Model.h"
#include "io/IoLog.h"
#include "jobs/JobSequence.h"
#include "core/ViewStatePort.h"

#include <QMutexLocker>

namespace {

constexpr int kFloatsPerCorner = 6;
constexpr int kCornersPerFace = 3;

void appendVertex(QVector<float>& out, const QVector3D& p, const QVector3D& colour)
{
    out << p.x() << p.y() << p.z() << colour.x() << colour.y() << colour.z();
}

} // namespace

MeshFaceSet* MeshFaceSet::getInstance()
{
    static MeshFaceSet* instance = new MeshFaceSet();
    return instance;
}

MeshFaceSet::MeshFaceSet()
{
    name = QStringLiteral("MeshFaceJob");
    JobSequence::getInstance();
    ViewStatePort* view = ViewStatePort::instance();
    // The lambda turns the signal's Job pointer into the untyped one the slot takes.
    connect(this, &Job::doneSig, this, [this](Job* job) { runDone_Slot(job); });
    connect(this, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(this, &Job::infoSig, view, &ViewStatePort::setProgressText);
}

void MeshFaceSet::submit_(const QString& request)
{
    requestName = request;
    JobSequence::getInstance()->addJob(this);
}

void MeshFaceSet::init()
{
    submit_(QStringLiteral("init"));
}

void MeshFaceSet::clear()
{
    // Waits until an overlay being built has finished with the records that are freed here.
    QMutexLocker lock(&faceSetMutex);
    faceSets.clear();
}

void MeshFaceSet::doOperation(const OperationRecord& record)
{
    requestRecords.append(record);
    submit_(QStringLiteral("doOperation"));
}

void MeshFaceSet::adjustMeshGrid()
{
    submit_(QStringLiteral("adjustMeshGrid"));
}

void MeshFaceSet::reverseVertexNormal()
{
    submit_(QStringLiteral("reverseNormal"));
}

void MeshFaceSet::exec() {}

void MeshFaceSet::runDone_Slot(void* dat)
{
    Q_UNUSED(dat);
}

// Seeds the search with edge 0 and replaces it only by a strictly smaller distance, which is what
// settles ties. The modulo closes the triangle, so edge 2 runs from corner 2 back to corner 0.
int MeshFaceSet::nearestEdge(const QVector3D corners[3], const QVector3D& point)
{
    int best = 0;
    double bestDistance = 0.0;
    for (int e = 0; e < kCornersPerFace; ++e) {
        const double d =
            printerHelper::halfDistanceToLine(point, corners[e], corners[(e + 1) % kCornersPerFace]);
        if (e == 0 || d < bestDistance) {
            best = e;
            bestDistance = d;
        }
    }
    return best;
}

QVector<float> MeshFaceSet::pickedFaceLines(FaceSetRecord& record, int faceIndex, float dz,
                                            const QVector3D& pickPoint)
{
    QVector<float> lines;
    FaceSetMesh& mesh = record.mesh;
    // The picked index comes from the view's picking, which may see a newer
    // mesh than this set; never read past the corners.
    if (!mesh.corners || faceIndex < 0 || qint64(faceIndex) * kCornersPerFace + 2 >= mesh.cornerCount)
        return lines;
    record.builtTopology();

    // A face takes 3 corners of 6 floats, position then normal, so face 2 starts at float 36. The
    // 64-bit product keeps large indices from overflowing.
    const float* face = mesh.corners + qint64(faceIndex) * kCornersPerFace * kFloatsPerCorner;
    QVector3D stored[3], raised[3], normals[3];
    for (int k = 0; k < kCornersPerFace; ++k) {
        const float* c = face + k * kFloatsPerCorner;
        stored[k] = QVector3D(c[0], c[1], c[2]);
        normals[k] = QVector3D(c[3], c[4], c[5]);
        raised[k] = stored[k] + QVector3D(0.0f, 0.0f, dz);
    }

    // The pick point is compared with the raised corners, but the midpoint is looked up by the
    // stored ones, as the mesh holds no raised positions. The midpoint is therefore lifted by dz
    // afterwards.
    const int edge = nearestEdge(raised, pickPoint);
    const int from = edge;
    const int to = (edge + 1) % kCornersPerFace;
    QVector3D middle = mesh.edgeMidpoint(stored[from], stored[to]);
    qCDebug(ioLog) << "centerP:" << middle;
    middle.setZ(middle.z() + dz);

    const QVector3D red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
    const QVector3D cornerColours[3] = {red, green, blue};
    // Each normal is drawn at its stored length, from the raised corner outwards.
    for (int k = 0; k < kCornersPerFace; ++k) {
        appendVertex(lines, raised[k], cornerColours[k]);
        appendVertex(lines, raised[k] + normals[k], cornerColours[k]);
    }
    // The edge is drawn as two halves, green at the corners and red in the middle. The midpoint
    // goes in twice because each line needs its own two vertices. With the three normals that
    // makes 10 vertices, or 60 floats.
    appendVertex(lines, raised[from], green);
    appendVertex(lines, middle, red);
    appendVertex(lines, middle, red);
    appendVertex(lines, raised[to], green);
    return lines;
}

QVector<float> MeshFaceSet::paintPickedFace()
{
    const ViewStatePort* view = ViewStatePort::instance();
    const Model* hovered = view->hoveredModel;
    if (!hovered || !view->isHoverModel || view->hoveredFaceIndex < 0)
        return {};
    // Height at which the model is shown, added to the z of the stored corners.
    const float dz = hovered->_m_position.z() + hovered->_m_lift;
    QMutexLocker lock(&faceSetMutex);
    QVector<float> lines;
    for (FaceSetRecord& record : faceSets) {
        if (record.modelId == hovered->_m_id)
            lines += pickedFaceLines(record, view->hoveredFaceIndex, dz, view->pickPoint);
    }
    return lines;
}
