#pragma once
// The six cells of a station row, by sub-item index.

constexpr int kClient = 0;
constexpr int kStart = 1;
constexpr int kEnd = 2;
constexpr int kRemaining = 3;
constexpr int kConsumed = 4;
constexpr int kOrdered = 5;
