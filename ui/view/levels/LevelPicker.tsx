// The level picker over the layout view: the levels from the highest down; a click lays new
// tracks on a level, the eye hides its tracks, "+" adds one above and the gear opens its properties.
import { useTranslation } from 'react-i18next';

import { CloseIcon, EyeIcon, EyeOffIcon, LayersIcon, PlusIcon, SettingsIcon } from '../../kit/icons';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { isLevelPickerShown } from '../../state/edit/levelView';
import { sortedLevels, type Level, type LevelTable } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import { formatLength, lengthUnit } from '../../state/units';

export function LevelPicker({ onAddLevel }: { onAddLevel: () => void }) {
  const { t, i18n } = useTranslation();
  const store = useEditStore();
  const levels = useMirror((m) => m.infra.levels) as LevelTable | undefined;
  const levelView = useEditState((s) => s.levelView);
  const editing = useEditState((s) => s.appMode === 'Edit');
  const selection = useEditState((s) => s.selection) as { type?: string; id?: unknown } | null;
  const creating = useEditState((s) => s.creationMode !== null);
  const metadata = useEditState((s) => s.projectMetadata) as { unit?: unknown } | null;
  if (!isLevelPickerShown(levelView, levels)) return null;

  const unit = lengthUnit(metadata?.unit);
  const list = [...sortedLevels(levels)].reverse();
  const actions = () => store.getState().actions;
  const levelSelected = selection?.type === 'level';
  const select = (level: Level) => void actions().setSelection({ type: 'level', id: level.id } as never);

  const pick = (level: Level) => {
    if (creating) return;
    actions().setWorkingLevelId(level.id);
    if (editing && levelSelected) select(level);
  };

  return (
    <div className="level-picker" data-testid="level-picker" onPointerDown={(event) => event.stopPropagation()}>
      <div className="level-picker__header">
        <LayersIcon size={14} />
        <span className="level-picker__title">{t('levels.title')}</span>
        {editing ? (
          <button type="button" className="level-picker__icon" data-testid="level-add" title={t('levels.add')} aria-label={t('levels.add')} onClick={onAddLevel}>
            <PlusIcon size={14} />
          </button>
        ) : null}
        <button
          type="button"
          className="level-picker__icon"
          data-testid="level-picker-close"
          title={t('levels.close')}
          aria-label={t('levels.close')}
          onClick={() => actions().setLevelPickerShown(false)}
        >
          <CloseIcon size={14} />
        </button>
      </div>
      {list.length === 0 ? <p className="level-picker__empty">{t(editing ? 'levels.none' : 'levels.none_view')}</p> : null}
      {list.map((level) => {
        const hidden = levelView.hidden.includes(level.id);
        const working = levelView.working === level.id;
        const classes = ['level-card'];
        if (levelSelected && selection?.id === level.id) classes.push('selected');
        if (working) classes.push('working');
        if (hidden) classes.push('hidden-level');
        return (
          <div
            key={level.id}
            className={classes.join(' ')}
            data-testid={`level-card-${level.id}`}
            title={t('levels.card_tt')}
            role="button"
            tabIndex={0}
            onClick={() => pick(level)}
            onDoubleClick={() => {
              if (!creating && editing) select(level);
            }}
            onKeyDown={(event) => {
              if (event.key === 'Enter') pick(level);
            }}
          >
            <button
              type="button"
              className="level-picker__icon"
              data-testid={`level-eye-${level.id}`}
              aria-pressed={!hidden}
              title={t(hidden ? 'levels.show' : 'levels.hide')}
              aria-label={t(hidden ? 'levels.show' : 'levels.hide')}
              onClick={(event) => {
                event.stopPropagation();
                actions().toggleLevelVisibility(level.id);
              }}
              onDoubleClick={(event) => event.stopPropagation()}
            >
              {hidden ? <EyeOffIcon size={14} /> : <EyeIcon size={14} />}
            </button>
            <span className="level-card__text">
              <span className="level-card__name">{level.name}</span>
              <span className="level-card__altitude">
                {t('levels.altitude', { altitude: formatLength(level.altitude ?? 0, unit, i18n.language), unit })}
              </span>
            </span>
            {working ? (
              <span className="level-card__badge" title={t('levels.working_tt')}>
                {t('levels.working')}
              </span>
            ) : null}
            {editing ? (
              <button
                type="button"
                className="level-picker__icon"
                data-testid={`level-settings-${level.id}`}
                title={t('levels.properties')}
                aria-label={t('levels.properties')}
                onClick={(event) => {
                  event.stopPropagation();
                  if (!creating) select(level);
                }}
                onDoubleClick={(event) => event.stopPropagation()}
              >
                <SettingsIcon size={14} />
              </button>
            ) : null}
          </div>
        );
      })}
    </div>
  );
}
