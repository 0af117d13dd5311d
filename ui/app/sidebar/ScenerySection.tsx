// The scenery section of the sidebar: the palette of presets by group; choosing one starts its
// creation tool in the view, choosing it again puts the tool down.
import { useTranslation } from 'react-i18next';

import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { SCENERY_GROUPS, SCENERY_PRESETS } from '../../view/scenery/presets';
import { classes } from './cards';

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
      {SCENERY_GROUPS.map((group) => (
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
                disabled={!editing}
                onClick={() => void store.getState().actions.setSceneryTool(tool === preset.id ? null : preset.id)}
              >
                {t(`scenery.preset.${preset.id}`)}
              </button>
            ))}
          </div>
        </section>
      ))}
      {chosen && editing ? <div className="scenery-palette__hint">{t(`scenery.hint.${chosen.tool}`)}</div> : null}
    </div>
  );
}
