#include "picture/PictureMesh.h"

#include "core/ViewStatePort.h"
#include "picture/PictureLayerListModel.h"
#include "jobs/GuiThreadCall.h"

#include <QImage>
#include <QImageReader>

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

// A file that gives no picture is refused and leaves the designer as it
// was: taken as a success, it cleared the picture waiting there and joined
// the recent files while the user saw nothing happen.
int PictureMesh::load(const QString& path, Model*)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull())
        return reader.error() == QImageReader::FileNotFoundError ? errOpen : errInvalid;
    // The designer belongs to the GUI thread.
    postToGuiThread([picture, path] { PictureLayerListModel::getInstance()->setImportImage(picture, path); });
    return 0;
}
