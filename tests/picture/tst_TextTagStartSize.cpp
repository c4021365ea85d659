#include <QTemporaryDir>
#include <QTest>

#include "picture/DynGenerateAddTagItemListModel.h"
#include "picture/FontGlyphPath.h"
#include "picture/PictureLayerListModel.h"
#include "settings/ConfigSet.h"

// The text size the user last chose is kept in the settings; text tags of
// a later session start at that size, not at the factory one.
class TestTextTagStartSize : public QObject
{
    Q_OBJECT
public:
    TestTextTagStartSize() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private slots:
    void tagsStartAtTheSavedSize();

private:
    QTemporaryDir home;
};

void TestTextTagStartSize::tagsStartAtTheSavedSize()
{
    // Chosen before the text service exists, as in an earlier session.
    PictureLayerListModel::getInstance()->set_pixelSize(34);
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaR(QStringLiteral("tagTextFont"), 0.0), 34.0);
    QVERIFY(ConfigSet::getInstance()->getDefaultGlobalConfParaR(QStringLiteral("tagTextFont"), 20.0) != 34.0);

    QCOMPARE(FontGlyphPath::getInstance()->pixelSize, 34);
    DynGenerateAddTagItemListModel* tags = DynGenerateAddTagItemListModel::getInstance();
    tags->addTag(10.0f, 20.0f);
    QCOMPARE(tags->getPixelSize(tags->getID(0)), 34);
}

QTEST_MAIN(TestTextTagStartSize)
#include "tst_TextTagStartSize.moc"
