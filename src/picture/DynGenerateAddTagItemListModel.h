#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

#include "picture/TextTag.h"

// The designer's text tags: texts placed by double clicks, edited in QML and
// drawn as outline items of the current layer by applyAllText. QML reads the
// tags through the methods, which take tag ids unless they say rows; ids are
// never reused. GUI thread.
class DynGenerateAddTagItemListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(float xOffset READ getXOffset NOTIFY xOffset_Notify)
    Q_PROPERTY(float yOffset READ getYOffset NOTIFY yOffset_Notify)
    Q_PROPERTY(float xRatio READ getXRatio NOTIFY xRatio_Notify)
    Q_PROPERTY(float yRatio READ getYRatio NOTIFY yRatio_Notify)
    Q_PROPERTY(int listSize READ getListSize WRITE setListSize NOTIFY listSize_Notify)
    Q_PROPERTY(bool updateObjIsSelect READ getUpdateObjIsSelect WRITE setUpdateObjIsSelect
                   NOTIFY updateObjIsSelect_Notify)
    Q_PROPERTY(bool updateObjectFont READ getUpdateObjectFont WRITE setUpdateObjectFont NOTIFY updateObjectFont_Notify)
public:
    enum Roles { ShowXRole = Qt::UserRole + 1, ShowYRole };

    static DynGenerateAddTagItemListModel* getInstance();
    ~DynGenerateAddTagItemListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The editor's pan and zoom, 0 without an editor.
    float getXOffset() const;
    float getYOffset() const;
    float getXRatio() const;
    float getYRatio() const;
    int getListSize() const { return listSize; }
    void setListSize(int value);
    bool getUpdateObjIsSelect() const { return updateObjIsSelect; }
    void setUpdateObjIsSelect(bool value);
    bool getUpdateObjectFont() const { return updateObjectFont; }
    void setUpdateObjectFont(bool value);

    Q_INVOKABLE float getStartX(int id) const;
    Q_INVOKABLE float getStartY(int id) const;
    Q_INVOKABLE QString getShowText(int id) const;
    // The id of the tag in row, -1 outside the list.
    Q_INVOKABLE int getID(int row) const;
    Q_INVOKABLE QString getFontFamily(int id) const;
    Q_INVOKABLE int getPixelSize(int id) const;
    Q_INVOKABLE bool getFontBold(int id) const;
    Q_INVOKABLE bool getFontItalic(int id) const;
    Q_INVOKABLE bool getObjIsSelect(int id) const;
    // Whether the last deletion took that id.
    Q_INVOKABLE bool getObjIsDelete(int id) const;
    Q_INVOKABLE void setStartX(int id, float pos);
    Q_INVOKABLE void setStartY(int id, float pos);
    Q_INVOKABLE void setShowText(int id, const QString& str);
    Q_INVOKABLE void setFontFamily(int id, const QString& fontFamily);
    Q_INVOKABLE void setPixelSize(int id, int pixelSize);
    Q_INVOKABLE void setFontBold(int id, bool bold);
    Q_INVOKABLE void setFontItalic(int id, bool italic);
    Q_INVOKABLE void setObjIsSelect(int id, bool isSelect);
    // Draws every tag with text into the current layer in its own font.
    Q_INVOKABLE void applyAllText();
    // The picked tags take the text service's current font.
    Q_INVOKABLE void changeObjectFont();
    Q_INVOKABLE void addNeedChangeFontObject(int id);
    Q_INVOKABLE void delNeedChangeFontObject(int id);
    // Deletes the picked tags; QML learns of it through listSize and getObjIsDelete.
    Q_INVOKABLE void deleteSelectObj();

    // For the editor: a double click on empty space at drawing-area pixels.
    void addTag(float x, float y);
    // For the editor: the mouse was released.
    void clearSelection();
    // For the editor: tags anchored strictly inside rect are selected, the
    // others deselected unless keep is set.
    void selectInRect(const QRectF& rect, bool keep);
    // For the editor: its pan or zoom changed.
    void notifyViewChanged();

    int listSize = 0;
    bool updateObjectFont = false;
    bool updateObjIsSelect = false;
    std::vector<std::unique_ptr<TextTag>> tags;
    QList<int> deletedIds;
    int nextTagId = 0;
    QString savedFontName;
    bool savedBold = false;
    bool savedItalic = false;
    int savedPixelSize = 0;
    QList<int> needChangeFontIds;

signals:
    void xOffset_Notify();
    void yOffset_Notify();
    void xRatio_Notify();
    void yRatio_Notify();
    void listSize_Notify();
    void updateObjectFont_Notify();
    void updateObjIsSelect_Notify();

private:
    DynGenerateAddTagItemListModel() = default;
    TextTag* find_(int id) const;
    void publishSize_();
};
