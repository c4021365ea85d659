#pragma once

#include "core/HashKeyKinds.h"
#include "core/HashSlots.h"

#include <cstring>
#include <new>
#include <utility>

// Open-addressing table with linear probing: fixed-size slots (key, then the
// value bytes) in one block, so millions of entries cost one allocation. The
// table never grows by itself; users apply insertGrowing's rule, which keeps
// the load at most one half and so always leaves a free slot for a probe.
// Single keys cannot be removed: reserve or destroy to empty a table.
template <typename KeyKind>
class Hash
{
public:
    using Key = typename KeyKind::Key;

    // valueBytes 0 with setMode makes a set of keys.
    Hash(Key emptyMarker, int valueBytes, bool setOnly = false, const void* external = nullptr)
        : setMode(setOnly),
          externalKeys(external),
          emptyKey(emptyMarker),
          keyWords(KeyKind::words),
          slotBytes(static_cast<int32_t>(sizeof(Key)) + (setOnly ? 0 : valueBytes))
    {
    }
    ~Hash() { dropStorage_(); }

    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;
    Hash(Hash&& other) noexcept { moveFrom_(other); }
    Hash& operator=(Hash&& other) noexcept
    {
        if (this != &other) {
            dropStorage_();
            moveFrom_(other);
        }
        return *this;
    }

    bool hasStorage() const { return storage != nullptr; }
    int count() const { return storage ? storage->count : 0; }
    int capacity() const { return storage ? storage->capacity : 0; }
    int maxCount() const { return storage ? storage->maxCount : 0; }

    // New empty storage of n storage; n = 0 leaves the table without storage.
    void reserve(int n)
    {
        dropStorage_();
        if (n == 0)
            return;
        storage = newStorage_(n);
    }

    // True with the key's slot, or false with the first free slot met.
    // Requires storage.
    bool find(const Key& key, int& slot) const
    {
        const uint32_t cap = static_cast<uint32_t>(storage->capacity);
        int s = static_cast<int>(KeyKind::hashOf(key, externalKeys) % cap);
        for (;;) {
            const Key stored = keyAt(s);
            if (KeyKind::isEmpty(stored, emptyKey, externalKeys)) {
                slot = s;
                return false;
            }
            if (KeyKind::equal(stored, key, externalKeys)) {
                slot = s;
                return true;
            }
            s = (s + 1) % storage->capacity;
        }
    }

    // Stores the key (when absent) and the value; returns the slot. Checks no
    // load. Requires storage.
    int insert(const Key& key, const void* value)
    {
        int slot = 0;
        if (!find(key, slot)) {
            writeKey_(slot, key);
            ++storage->count;
        }
        if (!setMode && value)
            std::memcpy(slotData_(slot) + sizeof(Key), value, valueBytes_());
        return slot;
    }

    // Moves every entry, in ascending slot order, into new storage of n storage.
    void rehash(int n)
    {
        if (!storage) {
            reserve(n);
            return;
        }
        HashSlots* old = storage;
        storage = newStorage_(n);
        for (int s = 0; s < old->capacity; ++s) {
            const unsigned char* src = old->data + static_cast<size_t>(s) * slotBytes;
            Key k;
            std::memcpy(&k, src, sizeof(Key));
            if (KeyKind::isEmpty(k, emptyKey, externalKeys))
                continue;
            insert(k, src + sizeof(Key));
        }
        freeHashSlots(*old);
        delete old;
    }

    // Inserts a key that find reported absent, growing first as every user
    // must: storage of 10 when there is none, twice the capacity at half load.
    int insertGrowing(const Key& key, const void* value)
    {
        if (!storage)
            rehash(10);
        else if (storage->count >= storage->maxCount)
            rehash(2 * storage->capacity);
        return insert(key, value);
    }

    // Shrinks or grows a filled table to three times its entries, the load
    // that queries run at.
    void compact()
    {
        if (storage && storage->count > 0)
            rehash(3 * storage->count);
    }

    Key keyAt(int slot) const
    {
        Key k;
        std::memcpy(&k, slotData_(slot), sizeof(Key));
        return k;
    }
    bool isFree(int slot) const { return KeyKind::isEmpty(keyAt(slot), emptyKey, externalKeys); }

    template <typename Value>
    Value valueAt(int slot) const
    {
        Value v;
        std::memcpy(&v, slotData_(slot) + sizeof(Key), sizeof(Value));
        return v;
    }
    template <typename Value>
    void setValueAt(int slot, const Value& v)
    {
        std::memcpy(slotData_(slot) + sizeof(Key), &v, sizeof(Value));
    }

    bool setMode;
    HashSlots* storage = nullptr; // "slots" is a Qt keyword
    const void* externalKeys; // not owned; only for the point-index kind
    Key emptyKey;
    int32_t keyWords;
    int32_t slotBytes;

private:
    size_t valueBytes_() const { return static_cast<size_t>(slotBytes) - sizeof(Key); }

    unsigned char* slotData_(int slot) const
    {
        return storage->data + static_cast<size_t>(slot) * static_cast<size_t>(slotBytes);
    }

    void writeKey_(int slot, const Key& key) { std::memcpy(slotData_(slot), &key, sizeof(Key)); }

    HashSlots* newStorage_(int n)
    {
        HashSlots* fresh = new (std::nothrow) HashSlots;
        if (!fresh)
            hashStorageFailed();
        resetHashSlots(*fresh);
        if (!initHashSlots(*fresh, n, slotBytes)) {
            delete fresh;
            hashStorageFailed();
        }
        for (int s = 0; s < n; ++s)
            std::memcpy(fresh->data + static_cast<size_t>(s) * slotBytes, &emptyKey, sizeof(Key));
        return fresh;
    }

    void dropStorage_()
    {
        if (!storage)
            return;
        freeHashSlots(*storage);
        delete storage;
        storage = nullptr;
    }

    void moveFrom_(Hash& other)
    {
        setMode = other.setMode;
        storage = std::exchange(other.storage, nullptr);
        externalKeys = other.externalKeys;
        emptyKey = other.emptyKey;
        keyWords = other.keyWords;
        slotBytes = other.slotBytes;
    }
};
