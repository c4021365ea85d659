/*
 * Walks a print from the plate to the top of its models and checks the images that come out with
 * one profile, with height rows, with model rows and with area rows. A test fills a shared
 * LayerWalkInputs, puts it in a LayerParaContext, calls init, then calls next until it returns
 * false. Profiles and rows must be in place before init. Each successful next overwrites the
 * context's current image, so results are copied out between calls. The exposure ramp test skips
 * the walk and calls computeLayerValues on a LayerPara filled by hand.
 */
#include "slicer/MultiProfileWalk.h"
#include "support/ProfileRows.h"

#include <QtTest>

#include <cmath>

using ProfileRows::modelRow;

namespace {

// Bottom and normal exposure are equal, so a change of exposure in a walk comes from a change of
// profile. The lifts differ, 8 against 5, which lets a test tell bottom layers from normal ones.
ProfilePrintPara profile(double layerHeight, float exposure = 2.0f)
{
    ProfilePrintPara p;
    p.layerHeight = layerHeight;
    p.normalExposureTime = exposure;
    p.bottomLayerExposureTime = exposure;
    p.normalLayerLiftHeight = 5;
    p.bottomLayerLiftHeight = 8;
    return p;
}

MultiProfileItem heightRow(float end, const QString& name)
{
    MultiProfileItem row;
    row.endHeight = end;
    row.profileName = name;
    return row;
}

// Without a positive supportTop the model has no supports, so its id can only be lit through the
// body.
LayerWalkModel sceneModel(int id, const QString& name, float top, float supportTop = -1)
{
    LayerWalkModel m;
    m.id = id;
    m.name = name;
    m.bottom = 0;
    m.top = top;
    if (supportTop > 0) {
        m.hasSupports = true;
        m.supportTop = supportTop;
    }
    return m;
}

// The scene the tests start from: model "a" with id 1, standing on the plate, and a 0.05 profile
// that is both current and default. Tests change it before they call init.
std::shared_ptr<LayerWalkInputs> inputs(float top)
{
    auto in = std::make_shared<LayerWalkInputs>();
    in->currentProfile = "cur";
    in->defaultProfile = "cur";
    in->profiles["cur"] = profile(0.05);
    in->buildHeight = 200;
    in->models.push_back(sceneModel(1, "a", top));
    return in;
}

struct Image
{
    double z, top;
    QSet<int> parts;
    float exposure;
};

// Collects the whole walk. The limit of 100000 images makes a walk that never ends fail its test
// instead of hanging it.
std::vector<Image> walk(const std::shared_ptr<LayerWalkInputs>& in, int tag = MultiProfileWalk::slicerTag)
{
    LayerParaContext ctx;
    ctx.inputs = in;
    MultiProfileWalk::init(ctx);
    std::vector<Image> out;
    while (MultiProfileWalk::next(ctx, tag) && out.size() < 100000)
        out.push_back({ctx.para.layerZ, ctx.para.layerTopHeight, ctx.activeParts, ctx.para.layerExposureTime});
    return out;
}

} // namespace

// Qt Test runs a slot once for each row of its _data partner, and QFETCH reads the columns by
// name, so names and types must match in both.
class tst_MultiProfileWalk : public QObject
{
    Q_OBJECT
private slots:
    void singleProfile_data();
    void singleProfile();
    void heightBands();
    void heightRowWithinHalfLayerSkipped();
    void modelModeSplitsExposure();
    void modelModeOverlappingRows();
    void areaModeStepsWithThinnestRow();
    void areaModeWriterPicksRowByArea();
    void contextCopiesWalkOn();
    void exposureRamps();
    void bottomImagesCounted_data();
    void bottomImagesCounted();
    void unusableLayerHeightEndsTheWalk_data();
    void unusableLayerHeightEndsTheWalk();
};

void tst_MultiProfileWalk::singleProfile_data()
{
    QTest::addColumn<bool>("shrink");
    QTest::addColumn<double>("step");
    QTest::newRow("plain") << false << 0.05;
    // Shrinkage to 80 % is made up for by a taller step: 0.05 / 0.8 = 0.0625.
    QTest::newRow("z shrinkage 80 %") << true << 0.0625;
}

void tst_MultiProfileWalk::singleProfile()
{
    QFETCH(bool, shrink);
    QFETCH(double, step);
    auto in = inputs(1.0f);
    in->profiles["cur"].bShrinkageXYRatio = shrink;
    in->profiles["cur"].zShrinkageCompensation = 80;
    // Rows of a disabled model change nothing.
    in->rows.append(heightRow(0.3f, "other"));
    // If this row counted, the step would double to 0.1 below 0.3 and the even spacing checked
    // below would break.
    in->profiles["other"] = profile(0.1);
    const std::vector<Image> images = walk(in);
    // A layer is printed while its middle lies below the model's top. For a step of 0.05 that is
    // floor(20.5 - 1e-9) = 20 images, the last with its middle at 0.975. The 1e-9 leaves out a
    // layer whose middle falls exactly on the top.
    QCOMPARE(int(images.size()), int(std::floor(1.0 / step + 0.5 - 1e-9)));
    for (size_t i = 0; i < images.size(); ++i) {
        QVERIFY(std::fabs(images[i].z - (i + 0.5) * step) < 1e-5);
        QVERIFY(std::fabs(images[i].top - (i + 1) * step) < 1e-5);
        QVERIFY(images[i].parts.isEmpty());
    }
}

void tst_MultiProfileWalk::heightBands()
{
    auto in = inputs(12.0f);
    in->enabled = true;
    in->mode = 0;
    in->profiles["fine"] = profile(0.05);
    in->profiles["coarse"] = profile(0.1);
    in->rows = {heightRow(10, "fine"), heightRow(200, "coarse")};
    const std::vector<Image> images = walk(in);
    size_t i = 0;
    while (i < images.size() && images[i].z <= 10)
        ++i;
    // Fine middles run 0.025, 0.075 and so on up to 9.975, which makes 200 at or below the row's
    // end of 10.
    QCOMPARE(int(i), 200);
    // The first coarse middle lies a full coarse step above the last fine one, at 10.075, so the
    // change of band leaves no odd spacing.
    QVERIFY(std::fabs(images[i].z - (images[i - 1].z + 0.1)) < 1e-6);
    for (size_t k = i + 1; k < images.size(); ++k)
        QVERIFY(std::fabs(images[k].z - images[k - 1].z - 0.1) < 1e-6);
    QVERIFY(images.back().z <= 12.0);
}

void tst_MultiProfileWalk::heightRowWithinHalfLayerSkipped()
{
    auto in = inputs(1.0f);
    in->enabled = true;
    in->mode = 0;
    in->profiles["thin"] = profile(0.2);
    in->profiles["coarse"] = profile(0.1);
    // The first middle with the 0.2 profile would be at 0.1, already past the row's end of 0.08.
    // The row gives no image and the walk starts with the next one, at 0.05 and then 0.15.
    in->rows = {heightRow(0.08f, "thin"), heightRow(200, "coarse")};
    const std::vector<Image> images = walk(in);
    QVERIFY(std::fabs(images[0].z - 0.05) < 1e-6);
    QVERIFY(std::fabs(images[1].z - 0.15) < 1e-6);
}

void tst_MultiProfileWalk::modelModeSplitsExposure()
{
    auto in = inputs(0.1f);
    in->enabled = true;
    in->mode = 1;
    in->models.push_back(sceneModel(2, "b", 0.1f));
    in->profiles["two"] = profile(0.05, 2.0f);
    in->profiles["three"] = profile(0.05, 3.0f);
    in->rows = {modelRow(0, "two", {"a"}), modelRow(0, "three", {"b"})};
    const std::vector<Image> images = walk(in);
    // A part key is the model's id combined with a bit for body or support, so one model can have
    // two separately lit parts.
    const int a = 1 | LayerParaContext::bodyBit, b = 2 | LayerParaContext::bodyBit;
    // A height of 0.1 holds two layers of 0.05, and each gives two images.
    QCOMPARE(int(images.size()), 4);
    // One layer becomes an image lighting both for 2 s and one lighting b for 1 s.
    QVERIFY(images[0].parts.contains(a) && images[0].parts.contains(b));
    QCOMPARE(images[0].exposure, 2.0f);
    // Model b needs 3 s and has had 2 s in the shared image, so it alone is lit for the remaining
    // 1 s, at the same height.
    QVERIFY(!images[1].parts.contains(a) && images[1].parts.contains(b));
    QCOMPARE(images[1].exposure, 1.0f);
    QCOMPARE(images[0].z, images[1].z);
    QVERIFY(std::fabs(images[2].z - images[0].z - 0.05) < 1e-6);
}

void tst_MultiProfileWalk::modelModeOverlappingRows()
{
    auto in = inputs(0.1f);
    in->models[0] = sceneModel(1, "a", 0.1f, 0.1f);
    in->enabled = true;
    in->mode = 1;
    in->profiles["upper"] = profile(0.05, 1.0f);
    in->profiles["lower"] = profile(0.05, 4.0f);
    // The row further down the list wins both parts of the model.
    in->rows = {modelRow(0, "upper", {"a"}), modelRow(0, "lower", {"a"})};
    LayerParaContext ctx;
    ctx.inputs = in;
    MultiProfileWalk::init(ctx);
    // The upper row loses both parts and leaves no entry behind. The one entry is keyed by the id
    // with both bits and holds two part keys.
    QCOMPARE(int(ctx.modelEntries.size()), 1);
    const LayerPara& entry = ctx.modelEntries.at(1 | LayerParaContext::bothBits);
    QCOMPARE(entry.config.normalExposureTime, 4.0f);
    QCOMPARE(entry.partKeys.size(), 2);
    // A supports-only row below: the earlier row keeps only the body.
    in->rows = {modelRow(0, "upper", {"a"}), modelRow(2, "lower", {"a"})};
    MultiProfileWalk::init(ctx);
    QVERIFY(ctx.modelEntries.count(1 | LayerParaContext::bodyBit));
    QVERIFY(ctx.modelEntries.count(1 | LayerParaContext::supportBit));
}

void tst_MultiProfileWalk::areaModeStepsWithThinnestRow()
{
    auto in = inputs(1.0f);
    in->enabled = true;
    in->mode = 2;
    in->profiles["coarse"] = profile(0.1);
    in->profiles["fine"] = profile(0.025);
    MultiProfileItem r1, r2;
    r1.endArea = 100;
    r1.profileName = "coarse";
    r2.endArea = 1000;
    r2.profileName = "fine";
    in->rows = {r1, r2};
    const std::vector<Image> images = walk(in);
    // The thinnest row sets the step for the whole height: 1.0 / 0.025 = 40 images, where the
    // current profile would give 20.
    QCOMPARE(int(images.size()), 40);
}

void tst_MultiProfileWalk::areaModeWriterPicksRowByArea()
{
    auto in = inputs(1.0f);
    in->enabled = true;
    in->mode = 2;
    in->profiles["small"] = profile(0.05, 7.0f);
    MultiProfileItem r;
    r.endArea = 100;
    r.profileName = "small";
    in->rows = {r};
    float area = 50;
    // Captured by reference, so the area can change between two calls of next.
    in->areaAt = [&](double) { return area; };
    std::vector<std::pair<int, double>> written;
    in->writeBack = [&](int layer, double z, double) { written.emplace_back(layer, z); };
    LayerParaContext ctx;
    ctx.inputs = in;
    MultiProfileWalk::init(ctx);
    QVERIFY(MultiProfileWalk::next(ctx, -1));
    // An area of 50 is below the row's end of 100, so row 0 applies.
    QCOMPARE(ctx.profileIndex, 0);
    QCOMPARE(ctx.para.config.normalExposureTime, 7.0f);
    area = 500; // not below any row's end: the current profile
    QVERIFY(MultiProfileWalk::next(ctx, -1));
    QCOMPARE(ctx.para.config.normalExposureTime, 2.0f);
    // Each next has reported its layer once, with indices counted from 0.
    QCOMPARE(int(written.size()), 2);
    QCOMPARE(written[1].first, 1);
}

void tst_MultiProfileWalk::contextCopiesWalkOn()
{
    auto in = inputs(1.0f);
    LayerParaContext a;
    a.inputs = in;
    MultiProfileWalk::init(a);
    QVERIFY(MultiProfileWalk::next(a, -2));
    // The copy carries the walk's position with it: stepping b to layer 1 leaves a at layer 0.
    LayerParaContext b = a;
    QVERIFY(MultiProfileWalk::next(b, -2));
    QCOMPARE(a.layerIndex, 0);
    QCOMPARE(b.layerIndex, 1);
    QVERIFY(std::fabs(b.para.layerZ - 0.075) < 1e-6);
}

void tst_MultiProfileWalk::exposureRamps()
{
    LayerWalkInputs in;
    LayerPara p;
    p.config.layerHeight = 0.05;
    p.config.bottomLayerExposureTime = 30;
    p.config.normalExposureTime = 2;
    p.config.bottomExposureTimeStrategy = 1;
    p.bottomHeight = 0.5f;
    p.layerZ = 0.225;
    p.layerTopHeight = 0.25;
    MultiProfileWalk::computeLayerValues(p, in);
    // The ramp follows the layer's top, not its middle: 30 - 28 * 0.25 / 0.5 = 16.
    QCOMPARE(p.layerExposureTime, 16.0f);
    QCOMPARE(p.layerLiftHeight, p.config.bottomLayerLiftHeight);
    // Transition layers ramp from the bottom exposure to the normal one.
    p.config.transitionLayerCount = 3;
    p.layerZ = 0.575;
    p.layerTopHeight = 0.6;
    MultiProfileWalk::computeLayerValues(p, in);
    // Three transition layers span four steps of 0.05 above the bottom height of 0.5, so the ramp
    // ends at 0.7. A top at 0.6 is halfway: 30 - 28 * 0.1 / 0.2 = 16.
    QVERIFY(std::fabs(p.layerExposureTime - float(-28.0 * 0.1 / 0.2 + 30)) < 1e-4);
    p.layerTopHeight = 0.8;
    MultiProfileWalk::computeLayerValues(p, in);
    QCOMPARE(p.layerExposureTime, 2.0f);
}

void tst_MultiProfileWalk::bottomImagesCounted_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("mode");
    QTest::newRow("single profile") << false << 0;
    QTest::newRow("per model") << true << 1;
}

void tst_MultiProfileWalk::bottomImagesCounted()
{
    QFETCH(bool, enabled);
    QFETCH(int, mode);
    auto in = inputs(0.2f);
    in->enabled = enabled;
    in->mode = mode;
    in->rows = {modelRow(0, "cur", {"a"})};
    ProfilePrintPara& p = in->profiles["cur"];
    p.bottomLayerCount = 2;
    p.normalLayerLiftHeight2 = 1;
    p.normalLayerDropHeight2 = 9; // more than both lifts: limited to them
    LayerParaContext ctx;
    ctx.inputs = in;
    MultiProfileWalk::init(ctx);
    QVector<int> counts;
    QVector<float> lifts;
    while (MultiProfileWalk::next(ctx, -1)) {
        counts.append(ctx.effectiveBottomCount);
        lifts.append(ctx.para.layerLiftHeight);
    }
    // The count grows with each bottom image and then stays at 2 for the normal layers.
    QCOMPARE(counts, (QVector<int>{1, 2, 2, 2}));
    QCOMPARE(lifts, (QVector<float>{8, 8, 5, 5}));
    // The drop of 9 is cut to the two lifts together, 5 + 1 = 6. The context still holds the last
    // image after next has returned false.
    QCOMPARE(ctx.para.layerDropHeight2, 6.0f);
}

void tst_MultiProfileWalk::unusableLayerHeightEndsTheWalk_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("height");
    QTest::newRow("single, zero") << false << 0 << 0.0;
    QTest::newRow("single, negative") << false << 0 << -0.05;
    // Every ordered comparison with NaN is false, so a plain test for zero or less would let it
    // through.
    QTest::newRow("single, not a number") << false << 0 << std::nan("");
    QTest::newRow("height bands") << true << 0 << 0.0;
    QTest::newRow("per model") << true << 1 << 0.0;
    QTest::newRow("by area") << true << 2 << 0.0;
}

void tst_MultiProfileWalk::unusableLayerHeightEndsTheWalk()
{
    QFETCH(bool, enabled);
    QFETCH(int, mode);
    QFETCH(double, height);
    auto in = inputs(1.0f);
    in->enabled = enabled;
    in->mode = mode;
    in->profiles["cur"].layerHeight = height;
    // One row serves all the modes: it has an end height, an end area and a model name.
    in->rows = {heightRow(200, "cur")};
    in->rows[0].endArea = 100;
    in->rows[0].modelName = QStringList("a");
    QVERIFY(walk(in).empty());
}

QTEST_MAIN(tst_MultiProfileWalk)
#include "tst_MultiProfileWalk.moc"
