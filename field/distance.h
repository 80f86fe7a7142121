// Distances between points of the window, rounded to whole pixels.
#pragma once

// The Euclidean distance from (x1, y1) to (x2, y2), rounded to the nearest integer;
// distances beyond the range of int give INT_MAX. Exact for every pair of ints.
int PointDistance(int x1, int y1, int x2, int y2);

// Whether PointDistance of two points dx, dy apart is below d, without a square root.
bool RoundedDistanceBelow(long long dx, long long dy, int d);
