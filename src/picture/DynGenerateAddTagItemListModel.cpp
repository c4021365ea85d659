#include "picture/DynGenerateAddTagItemListModel.h"

#include "picture/FontGlyphPath.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"
#include "picture/PictureLog.h"

#include <algorithm>
#include <limits>

DynGenerateAddTagItemListModel* DynGenerateAddTagItemListModel::getInstance()
{
    static DynGenerateAddTagItemListModel* instance = new DynGenerateAddTagItemListModel();
    return instance;
}

DynGenerateAddTagItemListModel::~DynGenerateAddTagItemListModel() = default;

int DynGenerateAddTagItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(tags.size());
}

QVariant DynGenerateAddTagItemListModel::data(const QModelIndex&, int) const
{
    // QML reads the tags through the getters.
    return QVariant();
}

QHash<int, QByteArray> DynGenerateAddTagItemListModel::roleNames() const
{
    return {{ShowXRole, "showX"}, {ShowYRole, "showY"}};
}

float DynGenerateAddTagItemListModel::getXOffset() const
{
    const PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    return editor ? editor->xOffset : 0.0f;
}

float DynGenerateAddTagItemListModel::getYOffset() const
{
    const PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    return editor ? editor->yOffset : 0.0f;
}

float DynGenerateAddTagItemListModel::getXRatio() const
{
    const PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    return editor ? editor->xRatio : 0.0f;
}

float DynGenerateAddTagItemListModel::getYRatio() const
{
    const PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    return editor ? editor->yRatio : 0.0f;
}

void DynGenerateAddTagItemListModel::setListSize(int value)
{
    listSize = value;
    emit listSize_Notify();
}

void DynGenerateAddTagItemListModel::setUpdateObjIsSelect(bool value)
{
    updateObjIsSelect = value;
    emit updateObjIsSelect_Notify();
}

void DynGenerateAddTagItemListModel::setUpdateObjectFont(bool value)
{
    updateObjectFont = value;
    emit updateObjectFont_Notify();
}

TextTag* DynGenerateAddTagItemListModel::find_(int id) const
{
    for (const std::unique_ptr<TextTag>& tag : tags)
        if (tag->id == id)
            return tag.get();
    return nullptr;
}

void DynGenerateAddTagItemListModel::publishSize_()
{
    setListSize(int(tags.size()));
}

float DynGenerateAddTagItemListModel::getStartX(int id) const
{
    const TextTag* tag = find_(id);
    return tag ? tag->startX : std::numeric_limits<float>::max();
}

float DynGenerateAddTagItemListModel::getStartY(int id) const
{
    const TextTag* tag = find_(id);
    return tag ? tag->startY : std::numeric_limits<float>::max();
}

QString DynGenerateAddTagItemListModel::getShowText(int id) const
{
    const TextTag* tag = find_(id);
    return tag ? tag->text : QString();
}

int DynGenerateAddTagItemListModel::getID(int row) const
{
    return row >= 0 && row < int(tags.size()) ? tags.at(size_t(row))->id : -1;
}

QString DynGenerateAddTagItemListModel::getFontFamily(int id) const
{
    const TextTag* tag = find_(id);
    return tag ? tag->fontFamily : QString();
}

int DynGenerateAddTagItemListModel::getPixelSize(int id) const
{
    const TextTag* tag = find_(id);
    return tag ? tag->pixelSize : -1;
}

bool DynGenerateAddTagItemListModel::getFontBold(int id) const
{
    const TextTag* tag = find_(id);
    return tag && tag->bold;
}

bool DynGenerateAddTagItemListModel::getFontItalic(int id) const
{
    const TextTag* tag = find_(id);
    return tag && tag->italic;
}

bool DynGenerateAddTagItemListModel::getObjIsSelect(int id) const
{
    const TextTag* tag = find_(id);
    return tag && tag->isSelect;
}

bool DynGenerateAddTagItemListModel::getObjIsDelete(int id) const
{
    return deletedIds.contains(id);
}

void DynGenerateAddTagItemListModel::setStartX(int id, float pos)
{
    if (TextTag* tag = find_(id))
        tag->startX = pos;
}

void DynGenerateAddTagItemListModel::setStartY(int id, float pos)
{
    if (TextTag* tag = find_(id))
        tag->startY = pos;
}

void DynGenerateAddTagItemListModel::setShowText(int id, const QString& str)
{
    if (TextTag* tag = find_(id))
        tag->text = str;
}

void DynGenerateAddTagItemListModel::setFontFamily(int id, const QString& fontFamily)
{
    if (TextTag* tag = find_(id))
        tag->fontFamily = fontFamily;
}

void DynGenerateAddTagItemListModel::setPixelSize(int id, int pixelSize)
{
    if (TextTag* tag = find_(id))
        tag->pixelSize = pixelSize;
}

void DynGenerateAddTagItemListModel::setFontBold(int id, bool bold)
{
    if (TextTag* tag = find_(id))
        tag->bold = bold;
}

void DynGenerateAddTagItemListModel::setFontItalic(int id, bool italic)
{
    if (TextTag* tag = find_(id))
        tag->italic = italic;
}

void DynGenerateAddTagItemListModel::setObjIsSelect(int id, bool isSelect)
{
    if (TextTag* tag = find_(id))
        tag->isSelect = isSelect;
}

void DynGenerateAddTagItemListModel::addTag(float x, float y)
{
    const FontGlyphPath* font = FontGlyphPath::getInstance();
    const int row = int(tags.size());
    beginInsertRows(QModelIndex(), row, row);
    auto tag = std::make_unique<TextTag>();
    tag->id = nextTagId++;
    tag->startX = x;
    tag->startY = y;
    tag->fontFamily = font->fontName;
    tag->bold = font->isBold;
    tag->italic = font->isItalic;
    tag->pixelSize = font->pixelSize;
    tags.push_back(std::move(tag));
    publishSize_();
    endInsertRows();
}

void DynGenerateAddTagItemListModel::applyAllText()
{
    FontGlyphPath* font = FontGlyphPath::getInstance();
    PictureLayerListModel* picture = PictureLayerListModel::getInstance();
    bool drawn = false;
    for (const std::unique_ptr<TextTag>& tag : tags) {
        if (tag->text.isEmpty())
            continue;
        if (!drawn) {
            savedFontName = font->fontName;
            savedBold = font->isBold;
            savedItalic = font->isItalic;
            savedPixelSize = font->pixelSize;
            qCDebug(pictureLog) << "font " << savedFontName;
            drawn = true;
        }
        font->setFontName(tag->fontFamily);
        font->setIsBold(tag->bold);
        font->setIsItalic(tag->italic);
        font->setPixelSize(tag->pixelSize);
        picture->textPos = QPointF(double(tag->startX), double(tag->startY));
        picture->drawTextWithID(tag->id, tag->text);
    }
    if (drawn) {
        font->setFontName(savedFontName);
        font->setIsBold(savedBold);
        font->setIsItalic(savedItalic);
        font->setPixelSize(savedPixelSize);
    }
}

void DynGenerateAddTagItemListModel::changeObjectFont()
{
    const FontGlyphPath* font = FontGlyphPath::getInstance();
    for (int id : qAsConst(needChangeFontIds)) {
        if (TextTag* tag = find_(id)) {
            tag->fontFamily = font->fontName;
            tag->bold = font->isBold;
            tag->italic = font->isItalic;
            tag->pixelSize = font->pixelSize;
        }
    }
    setUpdateObjectFont(!updateObjectFont);
}

void DynGenerateAddTagItemListModel::addNeedChangeFontObject(int id)
{
    if (id >= 0 && !needChangeFontIds.contains(id))
        needChangeFontIds.append(id);
}

void DynGenerateAddTagItemListModel::delNeedChangeFontObject(int id)
{
    needChangeFontIds.removeAll(id);
}

void DynGenerateAddTagItemListModel::deleteSelectObj()
{
    deletedIds.clear();
    for (int id : qAsConst(needChangeFontIds)) {
        const auto found = std::find_if(tags.begin(), tags.end(),
                                        [id](const std::unique_ptr<TextTag>& tag) { return tag->id == id; });
        if (found != tags.end()) {
            // Views attached to the list must hear of the row going.
            const int row = int(found - tags.begin());
            beginRemoveRows(QModelIndex(), row, row);
            tags.erase(found);
            endRemoveRows();
        }
        deletedIds.append(id);
    }
    publishSize_();
    needChangeFontIds.clear();
}

void DynGenerateAddTagItemListModel::clearSelection()
{
    needChangeFontIds.clear();
    for (const std::unique_ptr<TextTag>& tag : tags)
        tag->isSelect = false;
    setUpdateObjIsSelect(!updateObjIsSelect);
}

void DynGenerateAddTagItemListModel::selectInRect(const QRectF& rect, bool keep)
{
    if (!(rect.width() > 0.0 && rect.height() > 0.0))
        return;
    for (const std::unique_ptr<TextTag>& tag : tags) {
        const double x = double(tag->startX), y = double(tag->startY);
        const bool inside = x > rect.left() && x < rect.right() && y > rect.top() && y < rect.bottom();
        if (inside)
            tag->isSelect = true;
        else if (!keep)
            tag->isSelect = false;
    }
    setUpdateObjIsSelect(!updateObjIsSelect);
}

void DynGenerateAddTagItemListModel::notifyViewChanged()
{
    emit xOffset_Notify();
    emit yOffset_Notify();
    emit xRatio_Notify();
    emit yRatio_Notify();
}
