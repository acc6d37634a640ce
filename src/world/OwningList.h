#pragma once
// A doubly linked list that owns its heap nodes. Nodes carry their own `next` and `previous`
// links so that other code (the battle, the editor) can walk them and keep plain pointers to
// records: a record never moves while it is in the list.
#include <memory>

namespace world {

template <class Node>
class OwningList {
  public:
    OwningList() = default;
    OwningList(const OwningList&) = delete;
    OwningList& operator=(const OwningList&) = delete;
    ~OwningList() { clear(); }

    Node* first() const { return first_; }
    Node* last() const { return last_; }
    bool empty() const { return first_ == nullptr; }

    // Appends at the tail and returns the node, now owned by the list.
    Node* append(std::unique_ptr<Node> owned) {
        Node* node = owned.release();
        node->next = nullptr;
        node->previous = last_;
        if (last_) {
            last_->next = node;
        } else {
            first_ = node;
        }
        last_ = node;
        return node;
    }

    // Unlinks and frees a node of this list.
    void remove(Node* node) {
        if (node->previous) {
            node->previous->next = node->next;
        } else {
            first_ = node->next;
        }
        if (node->next) {
            node->next->previous = node->previous;
        } else {
            last_ = node->previous;
        }
        delete node;
    }

    void clear() {
        Node* node = first_;
        first_ = last_ = nullptr;
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }

    // Counts by walking, as the file writer does.
    int count() const {
        int n = 0;
        for (const Node* node = first_; node; node = node->next)
            ++n;
        return n;
    }

    class Iterator {
      public:
        explicit Iterator(Node* node) : node_(node) {}
        Node& operator*() const { return *node_; }
        Node* operator->() const { return node_; }
        Iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        bool operator==(const Iterator& other) const = default;

      private:
        Node* node_;
    };
    Iterator begin() const { return Iterator(first_); }
    Iterator end() const { return Iterator(nullptr); }

  private:
    Node* first_ = nullptr;
    Node* last_ = nullptr;
};

}  // namespace world
