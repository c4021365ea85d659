#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

// Finds the best GLSL version the current context compiles and rewrites
// shader text written for "#version 130" into that dialect. The renderers and
// the QML shader effects both pass their shaders through mapShaderS.
//
// Created on the GUI thread at start-up with the defaults of an unprobed
// environment; the probe runs once on the render thread (from OpenGLEnv).
// The members are guarded by a mutex, so QML may map shaders on the GUI
// thread while the render thread probes.
class OpenGlHelper : public QObject
{
    Q_OBJECT
    // Never set: QML shader effects bind to it to be re-mapped, which
    // therefore never happens after creation.
    Q_PROPERTY(QString objectName READ getObjectName NOTIFY objectName_Notify)
public:
    static OpenGlHelper* getInstance();

    // The probe: needs a current context. Called by OpenGLEnv only.
    void init();

    Q_INVOKABLE QString mapShaderS(QString shader, bool bVertex) const;

    // The chosen version is GLSL 1.30 or later: the 1.30 keywords stay.
    bool glslCore() const;
    // Below 1.30: a shader requiring GL_EXT_gpu_shader4 compiled.
    bool extGpuShader4() const;
    // Version code major x 16 + minor of the chosen GLSL version (or of the
    // context when none compiled).
    int glVersion() const;
    // The text after "#version"; empty when no candidate compiled.
    QString glslVersion() const;

    QString getObjectName() const { return objectName_; }

signals:
    void objectName_Notify();

private:
    OpenGlHelper() = default;

    mutable QMutex mutex_;
    bool glslCore_ = true;
    bool extGpuShader4_ = false;
    int glVersion_ = 0x20;
    QString glslVersion_ = QStringLiteral("110");
    QString objectName_;
};
