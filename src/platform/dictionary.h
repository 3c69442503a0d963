#pragma once
// Keyed table. Keys are listed in the order they were first added, which the
// diagnostics report relies on when it lists the protocol table.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/exceptions.h"

namespace vesk {

template <class K, class V>
class Dictionary {
 public:
  bool HasKey(const K& key) const { return index_.count(key) != 0; }

  // The value under key; a missing key is a KeyNotFoundException.
  const V& Value(const K& key) const {
    auto it = index_.find(key);
    if (it == index_.end()) throw KeyNotFoundException("Key not found");
    return entries_[it->second].second;
  }

  // Stores value under key: replaces the value of a key already held (keeping
  // its place), else appends the key.
  void SetValue(const K& key, V value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }

  // The value under key, or fallback when the key is not held.
  V Lookup(const K& key, const V& fallback) const {
    auto it = index_.find(key);
    return it == index_.end() ? fallback : entries_[it->second].second;
  }

  void Remove(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) throw KeyNotFoundException("Key not found");
    std::size_t pos = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (auto& [k, i] : index_)
      if (i > pos) --i;
  }

  void Clear() {
    entries_.clear();
    index_.clear();
  }

  std::size_t Count() const { return entries_.size(); }
  const K& Key(std::size_t i) const { return entries_.at(i).first; }
  const std::vector<std::pair<K, V>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<K, V>> entries_;
  std::unordered_map<K, std::size_t> index_;
};

}  // namespace vesk
