/*
 * Stands in for a real mesh format: a test sets code and the hooks beforehand, load, save and copy
 * answer with that code without touching the disk, and the recorded paths, threads, flags and
 * counts are read back afterwards.
 */
#pragma once

#include "io/MeshLoaderBase.h"
#include "io/MeshLoaderProxy.h"

#include <QThread>
#include <atomic>
#include <functional>

// A format whose load and save return a chosen code and remember where and
// with what they ran.
class ScriptedLoader : public MeshLoaderBase
{
public:
    explicit ScriptedLoader(const QString& suffix) { suffixList = QStringList{suffix}; }

    int load(const QString& path, Model* target) override
    {
        lastPath = path;
        lastTarget = target;
        lastThread = QThread::currentThread();
        ++loads;
        if (duringLoad)
            duringLoad();
        return code;
    }
    int save(const QString& path) override
    {
        lastPath = path;
        lastThread = QThread::currentThread();
        savingSeen = MeshLoaderProxy::getInstance()->saving;
        ++saves;
        // Read before cancelDuringSave raises the flag, so cancelSeenBySave tells of a cancel that
        // was already there, not of the one this save raises itself.
        cancelSeenBySave = cancelRequested.load();
        if (cancelDuringSave)
            cancelRequested = true;
        return code;
    }
    int copy(const QString& path) override
    {
        lastPath = path;
        ++copies;
        return code;
    }

    void getLayerImageSizeSlot(QSize& size) override
    {
        size = layerSize;
        ++sizeQuestions;
    }
    void getLayerImageDataSlot(int layer, QVector<unsigned char>& data) override
    {
        // The pixels hold the low byte of the layer number, so layer 257 fills the image with 1.
        data = QVector<unsigned char>(layerSize.width() * layerSize.height(), static_cast<unsigned char>(layer));
    }

    int code = 0;
    QSize layerSize;
    int sizeQuestions = 0;
    std::function<void()> duringLoad;
    bool cancelDuringSave = false;
    QString lastPath;
    Model* lastTarget = nullptr;
    QThread* lastThread = nullptr;
    std::atomic<int> loads{0};
    std::atomic<int> saves{0};
    std::atomic<int> copies{0};
    bool savingSeen = false;
    std::atomic<bool> cancelSeenBySave{false};
};
