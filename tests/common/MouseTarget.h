#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>

#include <algorithm>

// The topmost item under a window point that takes mouse input: where a
// click there goes. Higher z lies above; of equal z, the later sibling does.
inline QQuickItem* mouseTargetAt(QQuickItem* item, const QPointF& scenePoint)
{
    const QList<QQuickItem*> children = item->childItems();
    QList<QQuickItem*> ordered = children;
    std::sort(ordered.begin(), ordered.end(), [&](QQuickItem* a, QQuickItem* b) {
        if (a->z() != b->z())
            return a->z() > b->z();
        return children.indexOf(a) > children.indexOf(b);
    });
    for (QQuickItem* child : ordered) {
        if (!child->isVisible() || !child->isEnabled())
            continue;
        if (QQuickItem* found = mouseTargetAt(child, scenePoint))
            return found;
    }
    // The window's overlay passes on every press that no open pop-up claims;
    // a pop-up or its shade that does is one of its children.
    if (item->inherits("QQuickOverlay"))
        return nullptr;
    const QPointF local = item->mapFromScene(scenePoint);
    if (item->acceptedMouseButtons() != Qt::NoButton && item->contains(local))
        return item;
    return nullptr;
}
