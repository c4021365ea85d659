// Qt Quick Test of the view state's QML surface: qml/tst_windowOpParaSurface.qml
// binds every property of the singleton "WindowOpPara" from QML, writes the
// writable ones from QML and changes every one from C++ through the object
// below, which reaches the members the way the program's own code does.
#include <QApplication>
#include <QHash>
#include <QMetaMethod>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <functional>

#include "scene/WindowOpHub.h"
#include "startup/QmlSingletons.h"
#include "view/WindowOpPara.h"

// Bridges the QML tests to the WindowOpPara singleton. The constructor fills two tables keyed by
// property name, one of functions that read the C++ member and one of functions that change it;
// read() and change() only look up and call. A property added to the view state needs an entry
// here before QML can reach its C++ side by name.
class CppSide : public QObject
{
    Q_OBJECT
public:
    CppSide();

    // The member behind the property, read in C++.
    Q_INVOKABLE QVariant read(const QString& property) const;
    // Changes the property from C++: its setter, or the operation that
    // changes it in the program.
    Q_INVOKABLE void change(const QString& property, const QVariant& value);
    // The properties the class declares itself, in declaration order.
    Q_INVOKABLE QStringList surfaceProperties() const;
    // Takes a signature with its parameter types, such as "name(QString)", not a bare method name.
    Q_INVOKABLE bool hasMethod(const QString& signature) const;
    Q_INVOKABLE QString existingFolder() const { return folder.path(); }

public slots:
    // Called by Qt Quick Test for each engine it makes: the QML sees this
    // object as "cpp", and the program's panels their display scale.
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // Set on the root context, the names are visible to all QML the engine loads. The engine
        // does not take ownership of a context property object, so this one has to outlive it.
        engine->rootContext()->setContextProperty("cpp", this);
        engine->rootContext()->setContextProperty("T_r", 1.0);
    }

private:
    // Both tables are filled only in the constructor and share the same keys, because each entry
    // is added to the two together.
    QHash<QString, std::function<QVariant()>> readers;
    QHash<QString, std::function<void(const QVariant&)>> changers;
    // Gives the tests a folder that really exists; it is removed when this object is destroyed.
    QTemporaryDir folder;
};

CppSide::CppSide()
{
    // The stored functions capture this raw pointer by value, so the instance must live as long as
    // they can be called.
    WindowOpPara* v = WindowOpPara::getInstance();
    auto plain = [this](const QString& name, std::function<QVariant()> reader,
                        std::function<void(const QVariant&)> changer) {
        // QHash::insert replaces an existing entry, so a name registered twice would keep only its
        // last pair of functions.
        readers.insert(name, std::move(reader));
        changers.insert(name, std::move(changer));
    };
    plain("mouseClickRotateCenter", [v] { return v->mouseClickRotateCenter; },
          [v](const QVariant& x) { v->setMouseClickRotateCenter(x.toBool()); });
    plain("saveProjPath", [v] { return v->saveProjPath; },
          [v](const QVariant& x) { v->setSaveProjPath(x.toString()); });
    plain("rulerShowText", [v] { return v->rulerShowText; },
          [v](const QVariant& x) { v->setRulerShowText(x.toString()); });
    plain("rulerLen", [v] { return v->rulerLen; }, [v](const QVariant& x) { v->setRulerLen(x.toDouble()); });
    // Returned as a double, the type of a QML number. The changer writes the member directly, so
    // it has to emit the notify signal itself; without it a QML binding would keep the old value.
    plain("startMotionZ", [v] { return double(v->startMotionZ); },
          [v](const QVariant& x) {
              v->startMotionZ = x.toFloat();
              emit v->startMotionZ_Notify();
          });
    plain("topVisibleHeight_Ratio", [v] { return v->topVisibleHeight_Ratio; },
          [v](const QVariant& x) { v->setTopVisibleHeightRatio(x.toFloat()); });
    plain("bottomVisibleHeight_Ratio", [v] { return v->bottomVisibleHeight_Ratio; },
          [v](const QVariant& x) { v->setBottomVisibleHeightRatio(x.toFloat()); });
    plain("hideMinX", [v] { return v->hideMinX; }, [v](const QVariant& x) { v->setHideMinX(x.toDouble()); });
    plain("hideMaxX", [v] { return v->hideMaxX; }, [v](const QVariant& x) { v->setHideMaxX(x.toDouble()); });
    plain("hideMinY", [v] { return v->hideMinY; }, [v](const QVariant& x) { v->setHideMinY(x.toDouble()); });
    plain("hideMaxY", [v] { return v->hideMaxY; }, [v](const QVariant& x) { v->setHideMaxY(x.toDouble()); });
    plain("sliderXState", [v] { return v->sliderXState; },
          [v](const QVariant& x) { v->setSliderXState(x.toBool()); });
    plain("sliderYState", [v] { return v->sliderYState; },
          [v](const QVariant& x) { v->setSliderYState(x.toBool()); });
    plain("sliderZState", [v] { return v->sliderZState; },
          [v](const QVariant& x) { v->setSliderZState(x.toBool()); });
    plain("sliderWhichAxis", [v] { return v->sliderWhichAxis; },
          [v](const QVariant& x) { v->setSliderWhichAxis(x.toInt()); });
    plain("progressVal", [v] { return double(v->progressVal); },
          [v](const QVariant& x) { v->setProgressValue(x.toFloat()); });
    plain("progressText", [v] { return v->progressText; },
          [v](const QVariant& x) { v->setProgressText(x.toString()); });
    plain("isSupportMode", [v] { return bool(v->isSupportMode); },
          [v](const QVariant& x) { v->setSupportMode(x.toBool()); });
    plain("lastFileFolder", [v] { return v->lastFileFolder(); },
          [v](const QVariant& x) { v->setLastFileFolder(x.toString()); });
    // The value passed in is a ratio while the value read back is the height text, so a test
    // cannot expect to read what it wrote. The same goes for the bottom height.
    plain("s_topVisibleHeight", [v] { return v->topVisibleHeightText(); },
          [v](const QVariant& x) { v->setTopVisibleHeightRatio(x.toFloat()); });
    plain("s_bottomVisibleHeight", [v] { return v->bottomVisibleHeightText(); },
          [v](const QVariant& x) { v->setBottomVisibleHeightRatio(x.toFloat()); });
    // The render pass hands the pick over, which announces the text.
    plain("s_currPickPosition", [v] { return v->currPickPositionText(); },
          [v](const QVariant& x) {
              // Starts from a copy of the current answer, so fields other than the hover flag and
              // the point keep their values. A value of 3 gives the point (3, 0, 0).
              HoverAnswer answer = v->hover;
              answer.hovered = true;
              answer.point = QVector3D(x.toFloat(), 0.0f, 0.0f);
              v->takeHoverAnswer(answer);
          });
    // Width and height share one update call, so each changer passes the other's current value
    // back in to leave it as it was.
    plain("applicationWidth", [v] { return v->applicationWidth; },
          [v](const QVariant& x) { v->updateApplicationSize(0, 0, x.toInt(), v->applicationHeight); });
    plain("applicationHeight", [v] { return v->applicationHeight; },
          [v](const QVariant& x) { v->updateApplicationSize(0, 0, v->applicationWidth, x.toInt()); });
    plain("uiMode", [v] { return v->uiMode; }, [v](const QVariant& x) { v->setUiMode(x.toString()); });
    plain("bModelEditModel", [v] { return v->bModelEditModel; },
          [v](const QVariant& x) { v->setModelEditMode(x.toBool()); });
    plain("softwareVersion", [v] { return v->softwareVersion; },
          [v](const QVariant& x) { v->setSoftwareVersion(x.toString()); });
    // Start-up stores the screen.
    plain("screenAvailableHeight", [v] { return v->availableGeometry.height(); },
          [v](const QVariant& x) { v->availableGeometry.setHeight(x.toInt()); });
    // QRect::setWidth moves the right edge and leaves the height alone, so the two screen entries
    // do not disturb each other. Neither changer emits a signal.
    plain("screenAvailableWidth", [v] { return v->availableGeometry.width(); },
          [v](const QVariant& x) { v->availableGeometry.setWidth(x.toInt()); });
    plain("bgColor", [v] { return v->bgColor; }, [v](const QVariant& x) { v->setBgColor(x.value<QColor>()); });
    plain("fgColor", [v] { return v->fgColor; }, [v](const QVariant& x) { v->setFgColor(x.value<QColor>()); });
    // The order must match the axisLabels array, since the position in this list is the index that
    // gets read: yAxialY is at 3, so its reader returns axisLabels[3].
    const char* const labels[] = {"xAxialX", "xAxialY", "yAxialX", "yAxialY", "zAxialX", "zAxialY"};
    for (int i = 0; i < 6; ++i) {
        const QString name = QString::fromLatin1(labels[i]);
        // The index and name are captured by value because the functions outlive the loop. The
        // changer goes through the property system by name, so a misspelt label would not reach
        // the declared property: setProperty would make a dynamic one instead.
        plain(name, [v, i] { return v->axisLabels[size_t(i)]; },
              [v, name](const QVariant& x) { v->setProperty(name.toLatin1().constData(), x.toInt()); });
    }
    plain("bShowFullSupport", [v] { return v->bShowFullSupport; },
          [v](const QVariant& x) { v->setBShowFullSupport(x.toBool()); });
    plain("visibleAxialIndex", [v] { return v->visibleAxialIndex; },
          [v](const QVariant& x) { v->setVisibleAxialIndex(x.toInt()); });
    plain("xLightPos", [v] { return v->xLightPos; }, [v](const QVariant& x) { v->setXLightPos(x.toInt()); });
    plain("yLightPos", [v] { return v->yLightPos; }, [v](const QVariant& x) { v->setYLightPos(x.toInt()); });
    plain("modelViewCurrIndex", [v] { return v->modelViewCurrIndex; },
          [v](const QVariant& x) { v->setModelViewCurrIndex(x.toInt()); });
    // The camera update copies the rotation for QML.
    plain("qmlXRotate", [v] { return double(v->qmlXRotate); },
          [v](const QVariant& x) {
              // Setting xRot alone leaves the copy that the reader returns untouched; the update
              // call has to follow it. The Y and Z entries work the same way.
              v->xRot = x.toFloat();
              v->updateViewMatrix(false);
          });
    plain("qmlYRotate", [v] { return double(v->qmlYRotate); },
          [v](const QVariant& x) {
              v->yRot = x.toFloat();
              v->updateViewMatrix(false);
          });
    plain("qmlZRotate", [v] { return double(v->qmlZRotate); },
          [v](const QVariant& x) {
              v->zRot = x.toFloat();
              v->updateViewMatrix(false);
          });
    plain("isHoverModel", [v] { return v->getIsHoverModel(); },
          [v](const QVariant& x) { v->setIsHoverModel(x.toBool()); });
    plain("isVisibleWelcome", [v] { return v->isVisibleWelcome; },
          [v](const QVariant& x) { v->setIsVisibleWelcome(x.toBool()); });
    plain("isSlicerFlag", [v] { return v->isSlicerFlag; },
          [v](const QVariant& x) { v->setIsSlicerFlag(x.toBool()); });
}

QVariant CppSide::read(const QString& property) const
{
    const auto reader = readers.constFind(property);
    // An unknown name gives an invalid QVariant, which QML sees as undefined.
    return reader == readers.constEnd() ? QVariant() : (*reader)();
}

void CppSide::change(const QString& property, const QVariant& value)
{
    const auto changer = changers.constFind(property);
    // A name without an entry leaves the view state unchanged.
    if (changer != changers.constEnd())
        (*changer)(value);
}

// Its own and its hub's (the progress line and the file folder come from
// WindowOpHub), by name.
QStringList CppSide::surfaceProperties() const
{
    const QMetaObject& meta = WindowOpPara::staticMetaObject;
    QStringList names;
    // propertyCount includes inherited properties, so the loop starts at the hub's offset. This
    // skips objectName and whatever else the hub's base classes declare, and runs through to the
    // last property of WindowOpPara.
    for (int i = WindowOpHub::staticMetaObject.propertyOffset(); i < meta.propertyCount(); ++i)
        names.append(QString::fromLatin1(meta.property(i).name()));
    // The sort makes the result independent of declaration order. It is case-sensitive, with
    // capitals first: bModelEditModel, bShowFullSupport, then bgColor. A list compared with this
    // one must be in that order.
    names.sort();
    return names;
}

bool CppSide::hasMethod(const QString& signature) const
{
    // indexOfMethod matches only the normalized form, so "f(const QString &)" first becomes
    // "f(QString)". The search also covers signals, slots and inherited methods, and gives -1 when
    // nothing matches.
    const QByteArray normalized = QMetaObject::normalizedSignature(signature.toLatin1().constData());
    return WindowOpPara::staticMetaObject.indexOfMethod(normalized.constData()) >= 0;
}

static int windowOpParaSurfaceMain(int argc, char** argv)
{
    // The window's objects are made as the program makes them.
    QApplication application(argc, argv);
    // Comes before the test runner starts, so the singletons are registered when the test QML is
    // loaded and imports them.
    registerQmlSingletons();
    // Its constructor already asks for the view state, so it is made after the application object.
    // As a local it lives until the runner has returned, and so outlasts the engines that refer to
    // it.
    CppSide cpp;
    // The runner uses the application object that already exists, looks for the QML tests in the
    // folder given as the fourth argument, and calls qmlEngineAvailable on the last one by name,
    // so that slot must keep its name.
    return quick_test_main_with_setup(argc, argv, "view_WindowOpParaSurface", VOLMIRAX_VIEW_QML_TESTS, &cpp);
}
VOLMIRAX_TEST_ENTRY(windowOpParaSurfaceMain)

#include "tst_WindowOpParaSurface.moc"
