#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include "io/PictureItem.h"
#include "picture/DynGenerateAddTagItemListModel.h"
#include "picture/FontGlyphPath.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"

class TestDynGenerateAddTagItemListModel : public QObject
{
    Q_OBJECT
public:
    TestDynGenerateAddTagItemListModel() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private slots:
    void initTestCase();
    void init();
    void idsAreNeverReused();
    void unknownIdsGiveDefaults();
    void pickedIdsHoldNoDuplicates();
    void newTagTakesTheCurrentFont();
    void applyDrawsEachTagUnderItsId();
    void applyWithoutTextLeavesTheFont();
    void changedFontReachesOnlyPickedTags();
    void rectangleSelectsStrictlyInside_data();
    void rectangleSelectsStrictlyInside();

private:
    DynGenerateAddTagItemListModel* tags = nullptr;
    QTemporaryDir home;
};

void TestDynGenerateAddTagItemListModel::initTestCase()
{
    tags = DynGenerateAddTagItemListModel::getInstance();
    new QAbstractItemModelTester(tags, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
}

void TestDynGenerateAddTagItemListModel::init()
{
    for (int row = 0; row < tags->rowCount(); ++row)
        tags->addNeedChangeFontObject(tags->getID(row));
    tags->deleteSelectObj();
    QCOMPARE(tags->rowCount(), 0);
    PictureLayerListModel::getInstance()->clear();
}

void TestDynGenerateAddTagItemListModel::idsAreNeverReused()
{
    const int first = tags->nextTagId;
    QSignalSpy size(tags, &DynGenerateAddTagItemListModel::listSize_Notify);
    for (int i = 0; i < 3; ++i)
        tags->addTag(10.0f * i, 5.0f);
    QCOMPARE(size.count(), 3);
    QCOMPARE(tags->listSize, 3);
    QCOMPARE(tags->getID(2), first + 2);
    QCOMPARE(tags->getShowText(first + 1), QString("VOLMIRAX"));

    tags->addNeedChangeFontObject(first + 1);
    tags->deleteSelectObj();
    QCOMPARE(tags->listSize, 2);
    QCOMPARE(tags->getID(1), first + 2);
    QVERIFY(tags->getObjIsDelete(first + 1));
    QVERIFY(tags->needChangeFontIds.isEmpty());
    tags->addTag(0, 0);
    QCOMPARE(tags->getID(2), first + 3);
    // The deletion record describes only the last deletion.
    tags->deleteSelectObj();
    QVERIFY(!tags->getObjIsDelete(first + 1));
}

void TestDynGenerateAddTagItemListModel::unknownIdsGiveDefaults()
{
    tags->addTag(1, 2);
    const int unused = tags->nextTagId + 7;
    QCOMPARE(tags->getStartX(unused), std::numeric_limits<float>::max());
    QCOMPARE(tags->getStartY(unused), std::numeric_limits<float>::max());
    QCOMPARE(tags->getShowText(unused), QString());
    QCOMPARE(tags->getPixelSize(unused), -1);
    QVERIFY(!tags->getObjIsSelect(unused));
    QCOMPARE(tags->getID(1), -1);
    QCOMPARE(tags->getID(-1), -1);
    tags->setShowText(unused, "lost");
    QCOMPARE(tags->getShowText(tags->getID(0)), QString("VOLMIRAX"));
    QVERIFY(!tags->data(tags->index(0), DynGenerateAddTagItemListModel::ShowXRole).isValid());
}

void TestDynGenerateAddTagItemListModel::pickedIdsHoldNoDuplicates()
{
    tags->addNeedChangeFontObject(-1);
    tags->addNeedChangeFontObject(2);
    tags->addNeedChangeFontObject(2);
    QCOMPARE(tags->needChangeFontIds, QList<int>{2});
    tags->delNeedChangeFontObject(2);
    QVERIFY(tags->needChangeFontIds.isEmpty());
}

void TestDynGenerateAddTagItemListModel::newTagTakesTheCurrentFont()
{
    FontGlyphPath* font = FontGlyphPath::getInstance();
    font->setIsBold(true);
    font->setPixelSize(33);
    tags->addTag(4.5f, 6.5f);
    const int id = tags->getID(0);
    QCOMPARE(tags->getStartX(id), 4.5f);
    QCOMPARE(tags->getStartY(id), 6.5f);
    QVERIFY(tags->getFontBold(id));
    QVERIFY(!tags->getFontItalic(id));
    QCOMPARE(tags->getPixelSize(id), 33);
    QCOMPARE(tags->getFontFamily(id), font->fontName);
    font->setIsBold(false);
}

void TestDynGenerateAddTagItemListModel::applyDrawsEachTagUnderItsId()
{
    FontGlyphPath* font = FontGlyphPath::getInstance();
    font->setPixelSize(20);
    tags->addTag(100, 100);
    tags->addTag(300, 100);
    const int a = tags->getID(0), b = tags->getID(1);
    tags->setShowText(a, "AB");
    tags->setPixelSize(b, 60);
    tags->applyAllText();
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    QCOMPARE(layer->textItems.size(), 2);
    QVERIFY(layer->items.isEmpty());
    const QList<PictureItem*> first = layer->textItems.value(a);
    QVERIFY(!first.isEmpty());
    // Each tag in its own size, anchored at its position; the text service's size comes back.
    QRectF boundsA, boundsB;
    for (const PictureItem* item : first)
        boundsA |= item->bounds;
    for (const PictureItem* item : layer->textItems.value(b))
        boundsB |= item->bounds;
    QCOMPARE(boundsA.topLeft(), QPointF(100, 100));
    QVERIFY2(boundsB.height() > 2 * boundsA.height(), qPrintable(QString::number(boundsB.height())));
    QCOMPARE(font->pixelSize, 20);

    // Applying again replaces the tag's outlines instead of adding to them.
    tags->setShowText(a, "A");
    tags->applyAllText();
    QCOMPARE(layer->textItems.size(), 2);
    QVERIFY(layer->textItems.value(a).size() < first.size());
}

void TestDynGenerateAddTagItemListModel::applyWithoutTextLeavesTheFont()
{
    FontGlyphPath* font = FontGlyphPath::getInstance();
    font->setPixelSize(25);
    tags->addTag(0, 0);
    tags->setPixelSize(tags->getID(0), 70);
    tags->setShowText(tags->getID(0), QString());
    QSignalSpy sizes(font, &FontGlyphPath::pixelSize_Notify);
    tags->applyAllText();
    QCOMPARE(sizes.count(), 0);
    QCOMPARE(font->pixelSize, 25);
    QVERIFY(PictureLayerListModel::getInstance()->layers.isEmpty());
}

void TestDynGenerateAddTagItemListModel::changedFontReachesOnlyPickedTags()
{
    FontGlyphPath* font = FontGlyphPath::getInstance();
    font->setPixelSize(20);
    tags->addTag(0, 0);
    tags->addTag(0, 0);
    const int picked = tags->getID(1), other = tags->getID(0);
    tags->addNeedChangeFontObject(picked);
    font->setIsItalic(true);
    font->setPixelSize(44);
    QSignalSpy changed(tags, &DynGenerateAddTagItemListModel::updateObjectFont_Notify);
    const bool before = tags->updateObjectFont;
    tags->changeObjectFont();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(tags->updateObjectFont, !before);
    QVERIFY(tags->getFontItalic(picked));
    QCOMPARE(tags->getPixelSize(picked), 44);
    QVERIFY(!tags->getFontItalic(other));
    QCOMPARE(tags->getPixelSize(other), 20);
    font->setIsItalic(false);
}

void TestDynGenerateAddTagItemListModel::rectangleSelectsStrictlyInside_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("insideSelected");
    QTest::addColumn<bool>("borderSelected");
    // Tags at (50, 50) (inside) and (10, 50) (on the left border); the border one starts selected.
    QTest::newRow("replace") << QRectF(10, 10, 100, 100) << false << true << false;
    QTest::newRow("keep") << QRectF(10, 10, 100, 100) << true << true << true;
    QTest::newRow("empty rectangle changes nothing") << QRectF(10, 10, 0, 100) << false << false << true;
}

void TestDynGenerateAddTagItemListModel::rectangleSelectsStrictlyInside()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, keep);
    QFETCH(bool, insideSelected);
    QFETCH(bool, borderSelected);
    tags->addTag(50, 50);
    tags->addTag(10, 50);
    const int inside = tags->getID(0), border = tags->getID(1);
    tags->setObjIsSelect(border, true);
    tags->selectInRect(rect, keep);
    QCOMPARE(tags->getObjIsSelect(inside), insideSelected);
    QCOMPARE(tags->getObjIsSelect(border), borderSelected);

    tags->addNeedChangeFontObject(inside);
    QSignalSpy selection(tags, &DynGenerateAddTagItemListModel::updateObjIsSelect_Notify);
    tags->clearSelection();
    QCOMPARE(selection.count(), 1);
    QVERIFY(!tags->getObjIsSelect(inside) && !tags->getObjIsSelect(border));
    QVERIFY(tags->needChangeFontIds.isEmpty());
}

QTEST_MAIN(TestDynGenerateAddTagItemListModel)
#include "tst_DynGenerateAddTagItemListModel.moc"
