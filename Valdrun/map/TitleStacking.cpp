#include "Valdrun/map/TitleStacking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace valdrun::map {

namespace {

struct Box {
    double left, top, right, bottom;

    bool isEmpty() const { return !(left < right && top < bottom); }
    bool intersects(const Box& other) const {
        return !isEmpty() && !other.isEmpty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
};

Box bodyOf(const AnnotationBox& box) {
    return {box.anchor.x - box.bodyWidth / 2, box.anchor.y - box.bodyHeight / 2, box.anchor.x + box.bodyWidth / 2,
            box.anchor.y + box.bodyHeight / 2};
}

Box titleOf(const AnnotationBox& box, double top) {
    return {box.anchor.x - box.titleWidth / 2, top, box.anchor.x + box.titleWidth / 2, top + box.titleHeight};
}

}  // namespace

std::vector<double> stackedTitleShifts(std::span<const AnnotationBox> boxes, double gap) {
    const std::size_t count = boxes.size();
    std::vector<double> shifts(count, 0);
    std::vector<Box> bodies(count), titles(count);
    double cellWidth = 1, cellHeight = 1;
    for (std::size_t i = 0; i < count; ++i) {
        bodies[i] = bodyOf(boxes[i]);
        cellWidth = std::max(cellWidth, boxes[i].bodyWidth);
        cellHeight = std::max(cellHeight, boxes[i].bodyHeight);
    }

    // Bodies that overlap have their anchors less than the largest body apart,
    // so each annotation needs to look at the neighbouring cells of a grid of
    // that size only: the annotations sorted by cell, then by drawing order,
    // each packed into one number (cell row and column, index: room for 16
    // million annotations).
    constexpr int indexBits = 24, cellBits = 20;
    constexpr std::int64_t cellOffset = std::int64_t(1) << (cellBits - 1);
    const auto cellOf = [&](const ScreenPoint& p) {
        const auto clamp = [](double cell) {
            return std::clamp<std::int64_t>(std::int64_t(std::floor(cell)) + cellOffset, 1, 2 * cellOffset - 2);
        };
        return std::pair{clamp(p.y / cellHeight), clamp(p.x / cellWidth)};
    };
    const auto pack = [](std::int64_t row, std::int64_t column, std::size_t index) {
        return (std::uint64_t(row) << (cellBits + indexBits)) | (std::uint64_t(column) << indexBits) | index;
    };
    std::vector<std::uint64_t> grid;
    grid.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(boxes[i].anchor.x) || !std::isfinite(boxes[i].anchor.y)) continue;
        const auto [row, column] = cellOf(boxes[i].anchor);
        grid.push_back(pack(row, column, i));
    }
    std::ranges::sort(grid);
    const std::uint64_t indexMask = (std::uint64_t(1) << indexBits) - 1;

    // From the topmost annotation down: each title dodges those above it.
    std::vector<const Box*> obstacles;
    for (std::size_t i = count; i-- > 0;) {
        const AnnotationBox& box = boxes[i];
        if (!std::isfinite(box.anchor.x) || !std::isfinite(box.anchor.y)) continue;
        const auto [row, column] = cellOf(box.anchor);
        obstacles.clear();
        for (std::int64_t r = row - 1; r <= row + 1; ++r) {
            // Those drawn above this one, in three cells of a row.
            auto above = std::ranges::upper_bound(grid, pack(r, column - 1, i));
            const std::uint64_t end = pack(r, column + 2, 0);
            for (; above != grid.end() && *above < end; ++above) {
                const std::size_t other = *above & indexMask;
                if (other <= i || !bodies[i].intersects(bodies[other])) continue;
                obstacles.push_back(&bodies[other]);
                obstacles.push_back(&titles[other]);
            }
        }
        const double usual = bodies[i].bottom + gap;
        const Box title = titleOf(box, usual);
        double top = usual;
        if (std::ranges::any_of(obstacles, [&](const Box* obstacle) { return title.intersects(*obstacle); })) {
            for (const Box* obstacle : obstacles)
                if (!obstacle->isEmpty() && obstacle->left < title.right && title.left < obstacle->right)
                    top = std::max(top, obstacle->bottom + gap);
        }
        shifts[i] = top - usual;
        titles[i] = titleOf(box, top);
    }
    return shifts;
}

}  // namespace valdrun::map
