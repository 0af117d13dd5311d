// The level inspector: a level renamed, moved to another height (its tracks and scenery follow)
// or deleted, its tracks moved to another level first when it carries any.
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ActionFooter, EmptyNote, Field, Section, SelectFrame } from '../../kit/inspector';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { sortedLevels, type LevelTable } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import { LengthInput, LevelOptions } from './fields';
import { nearestOtherLevel } from './heightRules';

export function LevelInspector({ id, onClose }: { id: number; onClose: () => void }) {
  const { t } = useTranslation();
  const tr = t as unknown as Translate;
  const store = useEditStore();
  const editing = useEditState((s) => s.appMode === 'Edit');
  const table = useMirror((m) => m.infra.levels) as LevelTable | undefined;
  const levels = useMemo(() => sortedLevels(table), [table]);
  const level = levels.find((l) => l.id === id);
  const [name, setName] = useState(level?.name ?? '');
  const [height, setHeight] = useState(level?.altitude ?? 0);
  const [heightValid, setHeightValid] = useState(true);
  const [move, setMove] = useState<{ count: number; target: number | null } | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    setName(level?.name ?? '');
    setHeight(level?.altitude ?? 0);
  }, [level?.id, level?.name, level?.altitude]);

  const dirty = level !== undefined && (name.trim() !== (level.name ?? '') || Math.abs(height - (level.altitude ?? 0)) > 1e-9);
  useEffect(() => {
    store.getState().actions.setIsSelectionDirty(dirty);
  }, [dirty, store]);

  if (!level) return <EmptyNote>{t('levels.not_found')}</EmptyNote>;

  const fail = (error: unknown) => setFailure(typeof error === 'string' && /^[a-z_]+(\.[a-z_]+)+$/.test(error) ? t(error) : errorText(error, tr));
  const done = () => {
    store.getState().actions.setIsSelectionDirty(false);
    onClose();
  };

  const validate = async () => {
    setFailure(null);
    try {
      await invoke('update_level', { id, name: name.trim() || (level.name ?? ''), altitude: height });
      store.getState().actions.setIsSelectionDirty(false);
    } catch (error) {
      fail(error);
    }
  };

  const startDelete = async () => {
    setFailure(null);
    try {
      const tracks = await invoke<number[]>('get_tracks_on_level', { id });
      if (!tracks || tracks.length === 0) {
        await invoke('delete_level', { id, moveTo: null });
        done();
        return;
      }
      setMove({ count: tracks.length, target: nearestOtherLevel(level, levels)?.id ?? null });
    } catch (error) {
      fail(error);
    }
  };

  const moveAndDelete = async () => {
    if (!move || move.target === null) return;
    setFailure(null);
    try {
      await invoke('delete_level', { id, moveTo: move.target });
      done();
    } catch (error) {
      fail(error);
    }
  };

  const others = levels.filter((l) => l.id !== id);
  return (
    <div className="vli-form properties-form" data-testid="level-inspector">
      <Section title={t('levels.section')} storageKey="velmora-level-section-level">
        <Field label={t('levels.name')}>
          <input type="text" value={name} disabled={!editing} data-testid="level-name" onChange={(event) => setName(event.target.value)} />
        </Field>
        <Field label={t('levels.height')} info={{ label: t('levels.height'), text: t('levels.height_hint') }}>
          <LengthInput mm={height} disabled={!editing} testId="level-height" onValidity={setHeightValid} onChange={setHeight} />
        </Field>
        {editing && !move ? (
          <button type="button" className="vli-btn" data-testid="level-delete" onClick={() => void startDelete()}>
            {t('levels.delete')}
          </button>
        ) : null}
      </Section>
      {move ? (
        <Section title={t('levels.section_delete')} storageKey="velmora-level-section-delete">
          {others.length === 0 ? (
            <div className="properties-grade is-steep">{t('levels.cannot_delete_last', { count: move.count })}</div>
          ) : (
            <>
              <Field label={t('levels.move_tracks', { count: move.count })}>
                <SelectFrame value={String(move.target)} onChange={(event) => setMove({ ...move, target: Number(event.target.value) })}>
                  <LevelOptions levels={others} />
                </SelectFrame>
              </Field>
              <button type="button" className="vli-btn vli-btn--danger-fill" onClick={() => void moveAndDelete()}>
                {t('levels.move_and_delete')}
              </button>
            </>
          )}
        </Section>
      ) : null}
      {failure ? <div className="vli-error properties-failure" role="alert">{failure}</div> : null}
      {editing ? (
        <ActionFooter dirty={dirty} dirtyLabel={t('common.unsaved_short')}>
          <button type="button" className="vli-btn" disabled={!dirty && !move} onClick={done}>
            {t('common.cancel')}
          </button>
          <button type="button" className="vli-btn vli-btn--primary" disabled={!dirty || name.trim() === '' || !heightValid} onClick={() => void validate()}>
            {t('common.validate')}
          </button>
        </ActionFooter>
      ) : null}
    </div>
  );
}
