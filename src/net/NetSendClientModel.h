#pragma once

#include "net/NetSendClientBase.h"
#include "ui/QuickListModel.h"

class NetSendClientModelItem;

// The printers discovery found, of both generations, for the send dialog:
// the row under the mouse, the selected row, and the selection's effect on
// which second-generation printer acts on its answers. The model owns its
// rows; QML never deletes the model.
class NetSendClientModel : public QuickListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ getCurrentIndex WRITE setCurrentIndex NOTIFY currentIndex_Notify)
    Q_PROPERTY(int hoverIndex READ getHoverIndex WRITE setHoverIndex NOTIFY hoverIndex_Notify)
public:
    explicit NetSendClientModel(QObject* parent = nullptr);
    ~NetSendClientModel() override;

    int getCurrentIndex() const { return currentIndex; }
    void setCurrentIndex(int index);
    int getHoverIndex() const { return hoverIndex; }
    void setHoverIndex(int index);

    // The row's item, or null outside the list.
    Q_INVOKABLE NetSendClientModelItem* get(int row) const;
    int count() const { return items.size(); }
    // Whether a row holds the same printer as the probe: a second-generation
    // printer by main-board id, a first-generation one by address.
    bool containsClient(const NetSendClientBase& probe) const;
    void appendItem(NetSendClientModelItem* item);
    // Stops every second-generation printer client, then deletes every row.
    void removeAllClients();

public slots:
    void currentIndexChangedSlot();

signals:
    void currentIndex_Notify();
    void hoverIndex_Notify();

private:
    int currentIndex = 0;
    int hoverIndex = 0;
};
