// Runs the QML tests of qml/: every property of the global settings, the
// theme, the language list, the translation editor and the shell's list and
// tree models bound from QML and changed from QML and from C++, with the
// real singletons of the program.
#include "../settings/support/SettingsFixture.h"
#include "app/EditPo.h"
#include "app/GlobalPara.h"
#include "app/IslandInfoListModel.h"
#include "app/RepairModuleErrInfoListModel.h"
#include "app/TranslationFolders.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/LoadedFileListModel.h"
#include "settings/ConfigSet.h"
#include "startup/QmlSingletons.h"
#include "ui/QuickListModel.h"
#include "view/WindowOpPara.h"

#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <functional>

// A list of three plain items.
class CheckList : public QuickListModel
{
public:
    CheckList()
    {
        ownsItems = true;
        append({new QuickListItemBase, new QuickListItemBase, new QuickListItemBase});
    }
};

// What the QML tests ask of the C++ side: property writes through the
// meta-object, and named changes of the program's state.
class CppSide : public QObject
{
    Q_OBJECT
public:
    CppSide()
    {
        actions.insert("languageFromSettings", [] {
            ConfigSet::getInstance()->setGlobalConfParaS("languageName", "xx");
            GlobalPara::getInstance()->updateUI();
        });
        actions.insert("allowEnDe", [] { allow("en,de"); });
        actions.insert("allowEnOnly", [] { allow("en"); });
        actions.insert("loadPoEntries", [] {
            SettingsFixture::writeFile(TranslationFolders::userFile("qa.po"),
                                       "#: a\nmsgid \"One\"\nmsgstr \"Eins\"\n\n"
                                       "#: b\nmsgid \"Two\"\nmsgstr \"Zwei\"\n");
            EditPo::getInstance()->clear();
            GlobalPara::getInstance()->storeLanguageName("qa");
            EditPo::getInstance()->initFromPo();
        });
        actions.insert("repairRows", [] {
            auto* model = new Model("repair.stl");
            model->_m_selected = true;
            ModelSet::getInstance()->addModel(model);
            LoadedFileListModel::getInstance()->doSyncWithModelset();
            WindowOpPara::getInstance()->modelViewCurrIndex = 2;
            RepairModuleErrInfoListModel::getInstance()->softwareSwitchPageSlot();
        });
        actions.insert("previewInitialView", [] {
            SpecificIslandInfoListModel::getInstance()->setInitialView(QPointF(3, 4), 1.5);
        });
        actions.insert("checkListReset", [this] {
            checkList.deselectAll();
            checkList.setAllChecked(false);
        });
        actions.insert("checkListSelectAndCheck", [this] {
            checkList.selectAll();
            checkList.check(0, true);
        });
    }

    Q_INVOKABLE bool write(QObject* target, const QString& name, const QVariant& value)
    {
        const QMetaObject* meta = target->metaObject();
        return meta->property(meta->indexOfProperty(qPrintable(name))).write(target, value);
    }
    Q_INVOKABLE void act(const QString& name) { actions.value(name)(); }
    Q_INVOKABLE QString setting(const QString& key) const { return ConfigSet::getInstance()->getGlobalConfParaS(key); }

    CheckList checkList;

private:
    static void allow(const QString& languages)
    {
        ConfigSet* store = ConfigSet::getInstance();
        store->setMachineConfParaS("supportLang", languages, false);
        emit store->changeMachineSig();
    }

    QHash<QString, std::function<void()>> actions;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { fixture.freshStore(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        registerQmlSingletons();
        QQmlContext* context = engine->rootContext();
        context->setContextProperty("Cpp", &cpp);
        // The display scale the program's panels size themselves by.
        context->setContextProperty("T_r", 1.0);
        // Not QML singletons of the program; the tests reach them by name.
        context->setContextProperty("RepairCounts", RepairModuleErrInfoListModel::getInstance());
        context->setContextProperty("IslandTree", SpecificIslandInfoListModel::getInstance());
        context->setContextProperty("CheckList", &cpp.checkList);
    }

private:
    SettingsFixture fixture;
    CppSide cpp;
};

VOLMIRAX_QUICK_TEST_ENTRY("app_QmlSurfaces", Setup)
#include "tst_QmlSurfaces.moc"
