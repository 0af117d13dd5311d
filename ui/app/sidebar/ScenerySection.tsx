// The scenery section of the sidebar: the palette of presets by group; choosing one starts its
// creation tool in the view, choosing it again puts the tool down.
import { useTranslation } from 'react-i18next';

import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { FenceIcon, HouseIcon, RoadIcon, TreesIcon, WavesIcon } from '../../kit/icons';
import { useMirror } from '../../state/mirror';
import { SCENERY_GROUPS, SCENERY_PRESETS, type SceneryGroup } from '../../view/scenery/presets';
import { classes } from './cards';

const GROUP_ICONS: Record<SceneryGroup, typeof HouseIcon> = {
  buildings: HouseIcon,
  vegetation: TreesIcon,
  roads: RoadIcon,
  fences: FenceIcon,
  water: WavesIcon,
};

export function ScenerySection() {
  const { t } = useTranslation();
  const store = useEditStore();
  const editing = useEditState((s) => s.appMode === 'Edit');
  const tool = useEditState((s) => s.sceneryTool);
  const count = useMirror((m) => Object.keys(m.scenery.objects.entities).length);
  const chosen = SCENERY_PRESETS.find((p) => p.id === tool);
  return (
    <div className="scenery-palette" data-testid="scenery-palette">
      <div className="library-count">{t('scenery.library.count', { count })}</div>
      {editing ? null : <div className="library-notice">{t('scenery.library.edit_mode_only')}</div>}
      {SCENERY_GROUPS.map((group) => {
        const Icon = GROUP_ICONS[group];
        return (
          <section key={group} className="scenery-palette__group">
            <h4 className="scenery-palette__title">{t(`scenery.group.${group}`)}</h4>
            <div className="scenery-palette__tiles" data-assist="scenery-tiles" data-assist-group={group}>
              {SCENERY_PRESETS.filter((p) => p.group === group).map((preset) => (
                <button
                  key={preset.id}
                  type="button"
                  className={classes('scenery-tile', tool === preset.id && 'selected')}
                  data-testid={`scenery-preset-${preset.id}`}
                  aria-pressed={tool === preset.id}
                  title={t(`scenery.tool_hint.${preset.tool}`)}
                  disabled={!editing}
                  onClick={() => void store.getState().actions.setSceneryTool(tool === preset.id ? null : preset.id)}
                >
                  <Icon size={14} />
                  <span>{t(`scenery.preset.${preset.id}`)}</span>
                </button>
              ))}
            </div>
          </section>
        );
      })}
      {chosen && editing ? <div className="scenery-palette__hint">{t(`scenery.hint.${chosen.tool}`)}</div> : null}
    </div>
  );
}
