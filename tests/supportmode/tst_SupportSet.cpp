#include <QTest>

#include "core/MeshElement.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"

class TestSupportSet : public QObject
{
    Q_OBJECT
private slots:
    void groupsAreCreatedOncePerModel();
    void clearPartsEmptiesGroup();
    void setDirtyMarksEveryElement();
};

void TestSupportSet::groupsAreCreatedOncePerModel()
{
    SupportSet* supports = SupportSet::getInstance();
    QVERIFY(!supports->findSupportGroup(7));
    QCOMPARE(supports->supportGroups.size(), 0);
    SupportGroup* group = supports->getSupportGroup(7);
    QCOMPARE(group->modelId, 7);
    QCOMPARE(group->name, QString("supportGroup"));
    QCOMPARE(supports->getSupportGroup(7), group);
    QCOMPARE(supports->findSupportGroup(7), group);
    QCOMPARE(supports->supportGroups.size(), 1);
}

void TestSupportSet::clearPartsEmptiesGroup()
{
    SupportGroup group(3);
    group.parts.append(new SupportPart);
    group.raftOutlines.push_back(RaftOutline());
    group.clearPending = true;
    group.clearParts();
    QVERIFY(group.parts.isEmpty());
    QVERIFY(group.raftOutlines.empty());
    QVERIFY(!group.clearPending);
}

void TestSupportSet::setDirtyMarksEveryElement()
{
    SupportPart part;
    part.mesh.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    part.setDirty(true);
    QVERIFY(part.dirty);
    QVERIFY(part.mesh.elements[0]->_m_needUpload);
    part.setDirty(false);
    QVERIFY(!part.mesh.elements[0]->_m_needUpload);
}

QTEST_GUILESS_MAIN(TestSupportSet)
#include "tst_SupportSet.moc"
