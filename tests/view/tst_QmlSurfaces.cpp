// Runs the QML tests of qml/: every property of the current-model panel,
// the loaded-model list and the signal hub bound from QML and changed from
// QML and from C++, with the real singletons of the program.
#include "../settings/support/SettingsFixture.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "scene/CalModelVolume.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "startup/QmlSingletons.h"
#include "view/support/ViewScene.h"
#include "view/WindowOpPara.h"

#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <functional>

// What the QML tests ask of the C++ side: property writes through the
// meta-object, and named changes of the program's state.
class SurfaceActions : public QObject
{
    Q_OBJECT
public:
    // Fills the table that act() looks up. A new state change for the QML tests needs an entry
    // here, not another invokable method.
    SurfaceActions()
    {
        actions.insert("clearScene", [] { viewscene::clear(); });
        actions.insert("twoRows", [] {
            viewscene::clear();
            viewscene::addBox(QVector3D(10, 20, 30), "a.stl");
            viewscene::addBox(QVector3D(10, 20, 30), "b.stl");
            // The boxes went straight into the scene, so the list is synchronised by hand to show
            // its two rows.
            LoadedFileListModel::getInstance()->doSyncWithModelset();
        });
        actions.insert("showPlacedModel", [] {
            viewscene::clear();
            Model* model = viewscene::addBox(QVector3D(10, 20, 30));
            // The three coordinates differ, as do the three scale factors, so a panel field bound
            // to the wrong axis shows a wrong number.
            model->_m_position = QVector3D(3, 4, 5);
            model->_m_lift = 2;
            model->_m_scale = Vec3d(1.5, 2, 0.5);
            model->_m_rotationSteps.push_back({1, 30, 0, 0});
            CurrentModelPara* panels = CurrentModelPara::getInstance();
            // Set before the update, so that updateCurrentModel() runs with all three panels open.
            panels->transformUiVisible = panels->scaleUiVisible = panels->rotateUiVisible = true;
            panels->updateCurrentModel(model);
        });
        actions.insert("previewOf120Layers", [this] {
            WindowOpPara* view = WindowOpPara::getInstance();
            view->uiMode = QStringLiteral("preview");
            // Drops the handler of an earlier call, so repeating the action leaves one connected.
            // The first time the handle is empty and disconnect() just returns false.
            disconnect(layerCount);
            layerCount = connect(view, &WindowOpPara::requestPaintPreviewLayerCnt, [](int& count) { count = 120; });
        });
        actions.insert("formatBrush", [] {
            QmlSignalProxy* hub = QmlSignalProxy::getInstance();
            // Writing the field announces nothing by itself; the signal emitted after it makes the
            // QML bindings read the new value.
            hub->formatBrushTipShowCtrl = true;
            emit hub->formatBrushTipShowCtrl_Notify();
            hub->formatBrushIsSelColor = true;
            emit hub->formatBrushIsSelColor_Notify();
        });
        actions.insert("boxWithSupport", [] {
            viewscene::clear();
            Model* model = viewscene::addBox(QVector3D(10, 10, 10));
            viewscene::addSupportCube(model, 2);
            QmlSignalProxy::getInstance()->statusBarAllChange();
        });
    }

    // Returns whether the property took the value. An unknown name gives index -1 and an invalid
    // property, whose write returns false. The target must not be null.
    Q_INVOKABLE bool write(QObject* target, const QString& name, const QVariant& value)
    {
        const QMetaObject* meta = target->metaObject();
        return meta->property(meta->indexOfProperty(qPrintable(name))).write(target, value);
    }
    // The name has to be a key from the constructor: any other gives an empty function, and
    // calling that throws std::bad_function_call.
    Q_INVOKABLE void act(const QString& name) { actions.value(name)(); }
    Q_INVOKABLE bool idle() const { return JobSequence::getInstance()->isIdle(); }

private:
    QHash<QString, std::function<void()>> actions;
    // Kept so that the preview action can replace its own handler.
    QMetaObject::Connection layerCount;
};

// Qt Quick Test calls these slots by name: first with the application ready, then for the engine.
// The fresh store is therefore in place before the singletons are registered.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { fixture.freshStore(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        registerQmlSingletons();
        // The engine does not take ownership of a context object, so cpp is a member here and has
        // to outlive the engine's use of it.
        engine->rootContext()->setContextProperty("Cpp", &cpp);
        // The display scale the program's panels size themselves by.
        engine->rootContext()->setContextProperty("T_r", 1.0);
    }

private:
    SettingsFixture fixture;
    SurfaceActions cpp;
};

VOLMIRAX_QUICK_TEST_ENTRY("view_QmlSurfaces", Setup)
#include "tst_QmlSurfaces.moc"
