// The inspector of several scenery objects: how many, one height or the relief for all of them,
// and deleting or duplicating them together.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useDialog } from '../../kit/DialogProvider';
import { ActionFooter, EmptyNote, Section } from '../../kit/inspector';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { sortedLevels, type LevelTable } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import { sceneryObjects } from '../../view/scenery/sceneryTypes';
import { HeightChoiceField } from './SceneryHeightFields';
import { commonHeight } from './sceneryHeights';

const DUPLICATE_OFFSET = { x: 20, y: -20 };

export function SceneryManyInspector({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const dialog = useDialog();
  const store = useEditStore();
  const ids = useEditState((s) => s.selectedSceneryIds);
  const editing = useEditState((s) => s.appMode === 'Edit');
  const entities = useMirror((m) => m.scenery.objects.entities);
  const levels = sortedLevels(useMirror((m) => m.infra.levels) as LevelTable | undefined);
  const hasRelief = useMirror((m) => Boolean(m.scenery.terrain));
  const [failure, setFailure] = useState<string | null>(null);
  const objects = sceneryObjects(entities).filter((o) => ids.includes(o.id));
  const allOnRelief = objects.length > 0 && objects.every((o) => o.on_terrain);
  const common = commonHeight(objects);
  const [target, setTarget] = useState<{ relief: boolean; height: number } | null>(null);
  if (ids.length === 0) return <EmptyNote>{t('scenery.not_found')}</EmptyNote>;
  const chosen = target ?? { relief: allOnRelief, height: common ?? 0 };
  const unchanged = chosen.relief ? allOnRelief : common !== null && Math.abs(chosen.height - common) <= 0.5;
  const run = async (call: () => Promise<unknown>) => {
    setFailure(null);
    try {
      return { done: true, answer: await call() };
    } catch (error) {
      setFailure(errorText(error as never, t as unknown as Translate));
      return { done: false, answer: null };
    }
  };
  const apply = async () => {
    const { done } = await run(() => (chosen.relief ? invoke('set_scenery_on_terrain', { ids }) : invoke('set_scenery_altitude', { ids, altitude: chosen.height })));
    if (done) setTarget(null);
  };
  const remove = async () => {
    const ok = await dialog.confirm({
      title: t('scenery.delete_title'),
      message: t('scenery.delete_many_message', { count: ids.length }),
      tone: 'danger',
      confirmLabel: t('common.delete'),
    });
    if (!ok) return;
    const { done } = await run(() => invoke('delete_scenery_objects', { ids }));
    if (done) onClose();
  };
  const duplicate = async () => {
    const { done, answer } = await run(() => invoke('duplicate_scenery_objects', { ids, offset: DUPLICATE_OFFSET }));
    if (done && Array.isArray(answer)) await store.getState().actions.setScenerySelection(answer.map(Number));
  };
  return (
    <div className="vli-form properties-form" data-testid="scenery-many-inspector">
      <Section title={t('scenery.section.selection')} storageKey="velmora-scenery-section-selection">
        <div>{t('scenery.selected_count', { count: ids.length })}</div>
        <div className="vli-hint">{t('scenery.selection_hint')}</div>
      </Section>
      {editing ? (
        <Section title={t('scenery.section.height')} storageKey="velmora-scenery-section-height">
          {common === null && !allOnRelief ? <div className="vli-hint" data-testid="scenery-mixed-heights">{t('scenery.mixed_heights')}</div> : null}
          <HeightChoiceField
            label={t('scenery.field.level')}
            levels={levels}
            relief={hasRelief}
            onTerrain={chosen.relief}
            height={chosen.height}
            disabled={false}
            testId="scenery-many-height"
            onChange={(relief, height) => setTarget({ relief, height })}
          />
          <button type="button" className="vli-btn" disabled={unchanged} data-testid="scenery-apply-height" onClick={() => void apply()}>
            {t('scenery.apply_height', { count: ids.length })}
          </button>
        </Section>
      ) : null}
      {failure ? <div className="vli-error properties-failure" role="alert">{failure}</div> : null}
      {editing ? (
        <ActionFooter onDelete={() => void remove()} deleteLabel={t('scenery.delete')} deleteTestId="scenery-delete">
          <button type="button" className="vli-btn" data-testid="scenery-duplicate" onClick={() => void duplicate()}>
            {t('scenery.duplicate')}
          </button>
        </ActionFooter>
      ) : null}
    </div>
  );
}
