// The level table's targets and limits from the remote configuration. Kept
// apart from LevelDesign.cpp: the rest of the level data (and the board's
// rules on it) builds without the online folder.

#include "game/leveldata/LevelDesign.h"

#include "game/online/DataSource.h"

void LevelDesign::useRemoteConfiguration() {
    DataSource::setLevelDefaults([](int level) {
        const Record r = recordOf(level);
        return DataSource::LevelDefaults{r[3] == 1, r[1], r[0]};
    });
    setEffectiveSource([](int level, const Record& r) {
        const DataSource* ds = DataSource::GetInstance();
        return Effective{ds->getTargetScore(level), r[3] == 1 ? ds->getTime(level) : ds->getMaxMoves(level)};
    });
}
