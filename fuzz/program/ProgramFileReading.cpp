#include "program/ProgramFileReading.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "io/MeshLoaderBase.h"
#include "picture/PreviewPaiter.h"
#include "program/ProgramSession.h"
#include "support/ScratchFile.h"

#include <QCoreApplication>
#include <QSize>
#include <QVector>

#include <string>

void ProgramFileReading::read(MeshLoaderBase& format, const QString& suffix, const uint8_t* data, size_t size)
{
    ProgramSession::start();
    const std::string path = ScratchFile::write("input." + suffix.toStdString(), data, size);
    if (path.empty())
        return;
    format.cancelRequested = false;
    format.errorText.clear();
    format.result = nullptr;
    format.holdsOpenedFile = false;
    const int code = format.load(QString::fromStdString(path), nullptr);
    if (code >= 0 && format.holdsOpenedFile)
        previewEveryLayer_(format);
    leavePreview_(format);
}

void ProgramFileReading::previewEveryLayer_(MeshLoaderBase& format)
{
    PreviewPaiter& preview = ProgramSession::preview();
    preview.timeText();
    preview.priceText();
    int count = 0;
    format.paintPreviewLayerCnt(count);
    QSize size;
    format.getLayerImageSizeSlot(size);
    for (int layer = 0; layer < count; ++layer) {
        QVector<unsigned char> picture;
        format.getLayerImageDataSlot(layer, picture);
        float height = 0.0f;
        format.paintPreviewGetIndexHeight(layer, height);
        int index = 0;
        format.paintPreviewGetHeightIndex(height, index);
    }
    // Painting takes the same decode as above; three layers show it.
    for (int layer : {0, count / 2, count > 0 ? count - 1 : 0})
        format.paintPreviewImageNr(layer);
    // The slider's ends: below the first layer and above the last.
    float top = 0.0f;
    format.paintPreviewGetIndexHeight(count, top);
    for (float height : {-1.0f, top + 1.0f}) {
        int layer = 0;
        format.paintPreviewGetHeightIndex(height, layer);
    }
    int layer = 0;
    format.paintPreviewImage(top, layer);
}

void ProgramFileReading::leavePreview_(MeshLoaderBase& format)
{
    // Leaving the preview closes the file a slice-file reader keeps open.
    ViewStatePort::instance()->setUiMode(QStringLiteral("model"));
    delete static_cast<Model*>(format.result);
    format.result = nullptr;
    // The project file adds its models to the scene itself.
    ModelSet* scene = ModelSet::getInstance();
    for (Model* model : scene->models()) {
        scene->removeModel(model);
        SupportSetPort::instance()->deleteSupportGroupsOf(model->_m_id);
        delete model;
    }
    // Progress and messages the load's worker threads posted.
    QCoreApplication::processEvents();
}
