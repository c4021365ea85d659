#include "picture/PictureMesh.h"

#include "core/ViewStatePort.h"
#include "picture/PictureLayerListModel.h"
#include "jobs/GuiThreadCall.h"

#include <QImage>

PictureMesh* PictureMesh::getInstance()
{
    static PictureMesh* instance = new PictureMesh();
    return instance;
}

PictureMesh::PictureMesh()
{
    suffixList = QStringList{QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("jpg"),
                             QStringLiteral("jpeg")};
    connect(ViewStatePort::instance(), &ViewStatePort::uiMode_Notify, this, &PictureMesh::onUiModeChanged);
}

void PictureMesh::onUiModeChanged()
{
    if (ViewStatePort::instance()->uiMode != QLatin1String("preview"))
        holdsOpenedFile = false;
}

// An unreadable file gives a null picture: nothing can be placed.
int PictureMesh::load(const QString& path, Model*)
{
    const QImage picture(path);
    // The designer belongs to the GUI thread.
    postToGuiThread([picture, path] { PictureLayerListModel::getInstance()->setImportImage(picture, path); });
    return 0;
}
