/*
 * Produces seeds for the main program's file readers by running its own save code on tiny inputs.
 * Each writer function prepares the shared state the formats read, such as printer settings, layer
 * source, slicing job or scene, then passes the format singletons to one Saver, which saves to a
 * scratch folder and copies the bytes to the target's seed folder. Because that state is global
 * and often points at local objects, each function detaches or restores it before those objects
 * die. The first failure ends the run with false.
 */
#include "seeds/ProgramSeeds.h"

#include "core/ElementMesh.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "formats/CWSMesh.h"
#include "formats/CxDlp.h"
#include "formats/GooDlpFormat.h"
#include "formats/LumorasMesh.h"
#include "formats/SLCMesh.h"
#include "formats/SliceFileFormat.h"
#include "formats/SlicerJobLayerSource.h"
#include "formats/WowMesh.h"
#include "formats/ZelDlp.h"
#include "formats/ZipSlicerImage.h"
#include "formats/support/ContourSourceDouble.h"
#include "formats/support/LayerSourceDouble.h"
#include "io/GcodeMesh.h"
#include "io/MeshLoaderProxy.h"
#include "io/ObjMesh.h"
#include "io/PrjMesh.h"
#include "io/STLMesh.h"
#include "io/SvgxMesh.h"
#include "picture/PreviewPaiter.h"
#include "program/ProgramSession.h"
#include "seeds/SeedFolder.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/MeshGenerators.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"

#include <QFile>
#include <QPointF>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// The printer and print summary the slice-file saves read: a small screen,
// two bottom layers, lift and drop speeds of every kind.
void setPrinter(const QString& machineType, int width, int height)
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->resolutionX = width;
    m->resolutionY = height;
    // Both sides are twice the pixel count, which keeps pixels square: 24 x 16 pixels give a plate
    // of 48 x 32.
    m->machineWidth = 2.0 * width;
    m->machineDepth = 2.0 * height;
    m->machineHeight = 150.0;
    m->machineType = machineType;
    m->projectType = QStringLiteral("Normal");
    m->layerHeight = 0.05;
    m->bottomLayerCount = 2;
    m->normalExposureTime = 2.5;
    m->bottomLayerExposureTime = 30;
    m->bAntiAliasing = false;
    m->antiAliasLevel = 1;
    m->printWaitMode = 0;
    m->normalLightIntensityPWM = 255;
    m->bottomLightIntensityPWM = 200;
    m->normalLayerLiftHeight = 5;
    m->normalLayerLiftSpeed = 60;
    m->normalLayerDropSpeed = 150;
    m->bottomLayerLiftHeight = 6;
    m->bottomLayerLiftSpeed = 50;
    m->bDisplayCorrectEnable = false;
    m->isZIDUV = true;
    m->resinUnit = QStringLiteral("$/ml");
    // The preview item holds its own summary beside the machine settings. The values found in both
    // places, such as layer height, exposure times and lift speeds, are the same and should be
    // changed together.
    ProgramSession::preview().editPrintSummary([&](PreviewPaiter::PrintSummary& s) {
        s.layerHeight = 0.05;
        s.normalExposureTime = 2.5;
        s.bottomLayerExposureTime = 30;
        s.bottomLayerCount = 2;
        s.totalLayer = 3;
        s.normalLayerLiftHeight = 5;
        s.normalLayerLiftSpeed = 60;
        s.normalLayerDropSpeed = 150;
        s.bottomLayerLiftHeight = 6;
        s.bottomLayerLiftSpeed = 50;
        s.lightOffTime = 1;
        s.bottomLightOffTime = 3;
        s.volume = 1.5;
        s.machineType = machineType;
    });
}

// A file that cannot be opened reads as empty, which Saver::keep then reports as a failure.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saves through the format into a scratch folder and keeps the file as the
// seed; false when the save failed.
class Saver
{
public:
    explicit Saver(const std::string& root) : root_(root) {}

    bool save(MeshLoaderBase& format, const std::string& target, const QString& name)
    {
        const QString path = scratch_.filePath(name);
        // The formats are shared instances, so a cancel request left by earlier work must not
        // carry over into this save.
        format.cancelRequested = false;
        // Any result other than 0 counts as a failed save; the message names the seed, since the
        // caller only sees false.
        if (format.save(path) != 0) {
            std::fprintf(stderr, "%s: the save failed\n", qPrintable(name));
            return false;
        }
        return keep(target, name, contentOf(path));
    }

    // Stores bytes under the target's folder. It is separate from save so that content made
    // without a format's save, such as the ASCII STL, takes the same route and the same check for
    // emptiness.
    bool keep(const std::string& target, const QString& name, const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return false;
        return SeedFolder(root_, target).write(name.toStdString(), bytes.toStdString());
    }

private:
    std::string root_;
    // The folder is deleted together with the Saver, so seeds are copied out of it rather than
    // referred to.
    QTemporaryDir scratch_;
};

bool writeSliceFiles(Saver& saver)
{
    auto layers = std::make_unique<LayerSourceDouble>(3, 24, 16);
    layers->noiseColumns = 2;
    // Only a raw pointer is handed over, so layers has to stay alive until another source is set.
    // The picture size given to the source is the one given to setPrinter.
    SliceFileFormat::setLayerSource(layers.get());
    setPrinter(QStringLiteral("Seed Printer"), 24, 16);
    bool ok = true;
    // One format instance writes all six files; only the suffix of the name differs between the
    // saves. Once ok is false the remaining saves are skipped, but the function still runs on to
    // the line that clears the layer source.
    for (const char* suffix : {"zeldlp", "vxr", "phz", "fdg", "gf", "lumora"})
        ok = ok && saver.save(*ZelDlp::getInstance(), "main_zeldlp", QStringLiteral("small.") + suffix);
    ok = ok && saver.save(*ZipSlicerImage::getInstance(), "main_zip", QStringLiteral("small.zip"))
         && saver.save(*CWSMesh::getInstance(), "main_cws", QStringLiteral("small.cws"))
         && saver.save(*GooDlpFormat::getInstance(), "main_goo", QStringLiteral("small.goo"))
         && saver.save(*GooDlpFormat::getInstance(), "main_goo", QStringLiteral("small.prz"))
         && saver.save(*WowMesh::getInstance(), "main_wow", QStringLiteral("small.wow"))
         && saver.save(*WowMesh::getInstance(), "main_wow", QStringLiteral("small.fhd"))
         && saver.save(*LumorasMesh::getInstance(), "main_lumoras", QStringLiteral("small.lumoras"));
    // CXDLP printers of the two layouts.
    const std::pair<const char*, const char*> cxdlp[] = {{"ZIDUV-ONE", "v3.cxdlp"}, {"ZIDUV-MAGE PRO", "v4.cxdlp"}};
    for (const auto& [printer, name] : cxdlp) {
        setPrinter(QString::fromLatin1(printer), 24, 16);
        // Called after setPrinter has stored the new machine type and before the save, so that the
        // shared instance learns of the change between the two printers.
        CxDlp::getInstance()->onMachineTypeChanged();
        ok = ok && saver.save(*CxDlp::getInstance(), "main_cxdlp", QString::fromLatin1(name));
    }
    // Pictures this wide are saved in the family's protected generation.
    auto wide = std::make_unique<LayerSourceDouble>(2, 4096, 4);
    SliceFileFormat::setLayerSource(wide.get());
    setPrinter(QStringLiteral("Seed Printer"), 4096, 4);
    ok = ok && saver.save(*ZelDlp::getInstance(), "main_zeldlp", QStringLiteral("protected.vxr"));
    // Cleared before wide goes out of scope, or the formats would keep a pointer to a destroyed
    // source.
    SliceFileFormat::setLayerSource(nullptr);
    return ok;
}

bool writeSlc(Saver& saver)
{
    ContourSourceDouble contours(3);
    // Two model squares at one position with sizes 5 and 2, and a support square at 8, 8, give the
    // file both kinds of contour.
    contours.layer.models = {ContourSourceDouble::square(0, 0, 5), ContourSourceDouble::square(0, 0, 2)};
    contours.layer.supports = {ContourSourceDouble::square(8, 8, 1)};
    SliceFileFormat::setLayerSource(&contours);
    setPrinter(QStringLiteral("Seed Printer"), 24, 16);
    // The result is held in a variable so that the source, a local object, is detached before
    // returning whether or not the save worked.
    const bool ok = saver.save(*SLCMesh::getInstance(), "main_slc", QStringLiteral("small.slc"));
    SliceFileFormat::setLayerSource(nullptr);
    return ok;
}

// A 4 mm block sliced into 0.5 mm layers, as the main slicing job leaves
// it for the G-code and svgx saves.
bool writeFromSlicedBlock(Saver& saver)
{
    ElementMesh mesh;
    // The corner at -2, -2, 0 with an edge of 4 centres the block on the origin in x and y and
    // stands it on z = 0. At 0.5 per layer its height makes 8 layers.
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(-2, -2, 0), 4));
    mesh.preProcessSlicer(2, 0.5);
    SlicerElement element;
    // The element refers to the mesh and the job to the pool, so all of them stay in this scope
    // until the saves are done.
    element.mesh = &mesh;
    mesh.boundingBox(&element.boxMin, &element.boxMax);
    SlicerJobPool pool;
    pool.models.push_back(element);
    SlicerJob job(&pool);
    job.setPlatform(24, 16);
    job.setRunParameters(0.5f, 100.0f, 24, 16);
    job.exec();
    setPrinter(QStringLiteral("Seed Printer"), 24, 16);
    MeshLoaderProxy* proxy = MeshLoaderProxy::getInstance();
    SlicerJob* mainJob = proxy->mainSlicerJob;
    // The job to save from is found through the proxy rather than passed in. The local job takes
    // the main job's place for the two saves, and the old pointer is put back before the local one
    // is destroyed.
    proxy->mainSlicerJob = &job;
    // Testing sliceDataValid first means that a job without valid slices is never saved and counts
    // as a failure.
    const bool ok = job.sliceDataValid && saver.save(*GcodeMesh::getInstance(), "main_gcode", QStringLiteral("block.gcode"))
                    && saver.save(*SvgxMesh::getInstance(), "main_svgx", QStringLiteral("block.svgx"));
    proxy->mainSlicerJob = mainJob;
    return ok;
}

bool writeDesignerGcode(Saver& saver)
{
    // The last point repeats the first, which closes the 20 x 15 rectangle.
    const std::vector<QPointF> path = {{10, 10}, {30, 10}, {30, 25}, {10, 25}, {10, 10}};
    return saver.keep("main_gcode", QStringLiteral("designer.gcodex"), GcodeMesh::designerGcode(path, 40));
}

// A scene of one tetrahedron with one support part under it.
class SmallScene
{
public:
    SmallScene()
    {
        model_ = new Model(QStringLiteral("tetrahedron.stl"));
        // The base lies at z = 1, not 0, which leaves room for the support part that runs from z =
        // 0 up to 1.
        const QVector3D a(0, 0, 1), b(10, 0, 1), c(0, 10, 1), d(0, 0, 11);
        ElementMesh& mesh = model_->_m_mesh;
        mesh.addTriangle(a, c, b);
        mesh.addTriangle(a, b, d);
        mesh.addTriangle(a, d, c);
        mesh.addTriangle(b, c, d);
        mesh.finishBuilding();
        model_->finishMeshUpdate(false, false);
        model_->_m_selected = model_->_m_visible = true;
        ModelSet::getInstance()->addModel(model_);
        // The support list creates the group on this first request for the model's id. The list is
        // installed when the session starts, which the setPrinter calls of the earlier writers
        // have brought about by now.
        SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model_->_m_id);
        auto* part = new SupportPart();
        part->type = 1;
        part->start = QVector3D(1, 1, 0);
        part->end = QVector3D(1, 1, 1);
        part->sizeStart = part->sizeEnd = 0.4f;
        // A corner at 0.8 and an edge of 0.4 centre the cube on x = y = 1, the axis between start
        // and end.
        MeshGenerators::addTo(part->mesh, MeshGenerators::cube(QVector3D(0.8f, 0.8f, 0), 0.4f));
        part->mesh.finishBuilding();
        group->parts.append(part);
    }
    // The model leaves the scene first and is deleted last, because its id is still needed to find
    // its support groups.
    ~SmallScene()
    {
        ModelSet::getInstance()->removeModel(model_);
        SupportSetPort::instance()->deleteSupportGroupsOf(model_->_m_id);
        delete model_;
    }

private:
    Model* model_;
};

// The STL writer writes binary files only; the ASCII seed spells out the
// same triangles as ASCII files do.
QByteArray asciiStl()
{
    // The facets follow the order and winding of SmallScene's four addTriangle calls. The last
    // normal is 1/√3, about 0.577, on each axis, as the slanted face cuts all three axes at equal
    // distance.
    return "solid tetrahedron\n"
           " facet normal 0 0 -1\n  outer loop\n   vertex 0 0 1\n   vertex 0 10 1\n   vertex 10 0 1\n"
           "  endloop\n endfacet\n"
           " facet normal 0 -1 0\n  outer loop\n   vertex 0 0 1\n   vertex 10 0 1\n   vertex 0 0 11\n"
           "  endloop\n endfacet\n"
           " facet normal -1 0 0\n  outer loop\n   vertex 0 0 1\n   vertex 0 0 11\n   vertex 0 10 1\n"
           "  endloop\n endfacet\n"
           " facet normal 0.577 0.577 0.577\n  outer loop\n   vertex 10 0 1\n   vertex 0 10 1\n   vertex 0 0 11\n"
           "  endloop\n endfacet\n"
           "endsolid tetrahedron\n";
}

bool writeSceneFiles(Saver& saver)
{
    // No save takes the model as an argument, so the scene object has to exist while they run. It
    // is destroyed after the whole return expression is evaluated, which leaves the global scene
    // without the tetrahedron.
    SmallScene scene;
    return saver.save(*STLMesh::getInstance(), "main_stl", QStringLiteral("tetrahedron.stl"))
           && saver.keep("main_stl", QStringLiteral("ascii.stl"), asciiStl())
           && saver.save(*ObjMesh::getInstance(), "main_obj", QStringLiteral("tetrahedron.obj"))
           && saver.save(*PrjMesh::getInstance(), "main_prj", QStringLiteral("supported.volmirax"));
}

} // namespace

// A single Saver serves all steps, so their scratch files share one folder and need distinct names
// to stay apart. Scene files come last, after the steps that set up the printer and with it the
// session.
bool ProgramSeeds::write(const std::string& root)
{
    Saver saver(root);
    return writeSliceFiles(saver) && writeSlc(saver) && writeFromSlicedBlock(saver) && writeDesignerGcode(saver)
           && writeSceneFiles(saver);
}
