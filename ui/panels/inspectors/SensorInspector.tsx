// The sensor inspector: a new sensor over a stretch picked in the view, or an existing one with
// its address, inversion, block and coverage.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';

import { useDialog } from '../../kit/DialogProvider';
import { ActionFooter, EmptyNote, Field, InlineRow, PickGuide, Section, SelectFrame } from '../../kit/inspector';
import { SensorAddressEditor } from '../../kit/SensorAddressEditor';
import type { SensorAddress } from '../../kit/sensorAddress';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import { cancelPicking } from './picking';
import { addressesDiffer, type NetworkPosition } from './blockRules';

interface SensorEntity {
  id: number;
  address?: SensorAddress | null;
  is_inverted?: boolean;
  block_id?: number | null;
  from?: NetworkPosition;
  to?: NetworkPosition;
}

const NONE = 'none';

export function SensorInspector({ id, onClose }: { id: number | null; onClose: () => void }) {
  const { t } = useTranslation();
  const dialog = useDialog();
  const store = useEditStore();
  const edit = useEditState(
    useShallow((s) => ({
      appMode: s.appMode,
      creationMode: s.creationMode,
      first: s.sensorCreationState as NetworkPosition | null,
      pending: s.pendingSensorBoundaries as { from: NetworkPosition; to: NetworkPosition } | null,
      address: s.pendingSensorAddress as SensorAddress | null,
      inverted: s.pendingSensorInverted,
      blockId: s.pendingSensorBlockId,
      editingSensorId: s.editingSensorId,
    })),
  );
  const sensors = useMirror((m) => m.infra.sensors.entities) as unknown as Record<string, SensorEntity>;
  const blocks = useMirror((m) => m.infra.blocks.entities) as unknown as Record<string, { id: number; name?: string }>;
  const sensor = id === null ? undefined : sensors[String(id)];
  const editing = edit.appMode === 'Edit';
  const [addressValid, setAddressValid] = useState(true);
  const [failure, setFailure] = useState<string | null>(null);

  // An existing sensor opens with its own settings, which the view also reads from the edit context.
  useEffect(() => {
    const s = store.getState();
    if (!sensor || s.pendingSensorBoundaries) return;
    s.actions.setPendingSensorAddress(sensor.address ?? null);
    s.actions.setPendingSensorInverted(sensor.is_inverted === true);
    s.actions.setPendingSensorBlockId(sensor.block_id ?? null);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sensor?.id, store]);

  const dirty =
    edit.pending !== null ||
    (sensor !== undefined &&
      (addressesDiffer(edit.address, sensor.address) || edit.inverted !== (sensor.is_inverted === true) || edit.blockId !== (sensor.block_id ?? null)));
  useEffect(() => {
    store.getState().actions.setIsSelectionDirty(dirty);
  }, [dirty, store]);

  if (edit.creationMode === 'sensor' && !edit.pending) {
    const redefining = edit.editingSensorId !== null;
    return (
      <PickGuide
        title={redefining ? t('sensor.redefining') : t('sensor.create_sensor_title')}
        text={edit.first ? t('sensor.click_end') : t('sensor.click_start')}
        step={edit.first ? 1 : 0}
        steps={2}
        stepLabel={t('common.step_of', { step: edit.first ? 2 : 1, count: 2 })}
        cancelLabel={redefining ? t('sensor.cancel_redefinition') : t('sensor.cancel_creation')}
        onCancel={() => void cancelPicking(store, 'sensor', redefining ? edit.editingSensorId : null)}
      />
    );
  }
  if (!sensor && !edit.pending) return <EmptyNote>{t('sensor.not_found')}</EmptyNote>;

  const from = edit.pending?.from ?? sensor?.from;
  const to = edit.pending?.to ?? sensor?.to;
  const positionText = (p: NetworkPosition | undefined) => (p ? t('common.network.track_at', { track: p.track_id, pos: Math.round(p.abscissa) }) : '—');
  const span = from && to && from.track_id === to.track_id ? `${Math.round(Math.abs(to.abscissa - from.abscissa))} mm` : undefined;
  const blockList = Object.values(blocks)
    .map((b) => ({ id: b.id, name: b.name || t('block.default_name', { id: b.id }) }))
    .sort((a, b) => a.name.localeCompare(b.name));

  const close = () => {
    store.getState().actions.setIsSelectionDirty(false);
    onClose();
  };

  const save = async () => {
    setFailure(null);
    if (!from || !to || !edit.address) return;
    const args = { address: edit.address, isInverted: edit.inverted, from, to, blockId: edit.blockId };
    try {
      if (sensor) await invoke('update_sensor', { id: sensor.id, ...args });
      else await invoke('create_sensor', args);
      close();
    } catch (error) {
      console.error('Failed to save sensor:', error);
      setFailure(errorText(error, t as unknown as Translate));
    }
  };

  const remove = async () => {
    if (!sensor) return;
    if (!(await dialog.confirmDelete(t('sensor.delete_title', { address: sensor.id })))) return;
    try {
      await invoke('delete_sensor', { id: sensor.id });
      close();
    } catch (error) {
      console.error('Failed to delete sensor:', error);
    }
  };

  const redefine = () => {
    if (!sensor) return;
    const { actions } = store.getState();
    actions.setEditingSensorId(sensor.id);
    void actions.setCreationMode('sensor').then(() => store.getState().actions.setSensorCreationState(null));
  };

  return (
    <div className="vli-form properties-form" data-testid="sensor-inspector">
      <Section title={t('sensor.section_address')} storageKey="velmora-sensor-section-address">
        <SensorAddressEditor
          address={edit.address}
          inverted={edit.inverted}
          disabled={!editing}
          onChangeAddress={(address) => store.getState().actions.setPendingSensorAddress(address)}
          onChangeInverted={(inverted) => store.getState().actions.setPendingSensorInverted(inverted)}
          onValidityChange={setAddressValid}
        />
      </Section>
      <Section title={t('sensor.section_block')} storageKey="velmora-sensor-section-block">
        <Field label={t('sensor.associated_block')}>
          <SelectFrame
            value={edit.blockId === null ? NONE : String(edit.blockId)}
            disabled={!editing}
            data-testid="sensor-block"
            onChange={(event) => store.getState().actions.setPendingSensorBlockId(event.target.value === NONE ? null : Number(event.target.value))}
          >
            <option value={NONE}>{t('common.none')}</option>
            {blockList.map((b) => (
              <option key={b.id} value={String(b.id)}>
                {b.name}
              </option>
            ))}
          </SelectFrame>
        </Field>
      </Section>
      <Section title={t('sensor.coverage')} meta={span} storageKey="velmora-sensor-section-coverage">
        <InlineRow label={t('block.start_label')}>
          <span className="vli-readonly" data-testid="sensor-start">{positionText(from)}</span>
        </InlineRow>
        <InlineRow label={t('block.end_label')}>
          <span className="vli-readonly" data-testid="sensor-end">{positionText(to)}</span>
        </InlineRow>
        {editing && sensor && !edit.pending ? (
          <button type="button" className="vli-btn" onClick={redefine}>
            {t('sensor.redefine_limits')}
          </button>
        ) : null}
      </Section>
      {failure ? <div className="vli-error properties-failure" role="alert">{failure}</div> : null}
      {editing ? (
        <ActionFooter
          {...(sensor ? { onDelete: () => void remove(), deleteLabel: t('sensor.delete'), deleteTestId: 'sensor-delete' } : {})}
          dirty={dirty}
          dirtyLabel={t('common.unsaved_short')}
        >
          <button type="button" className="vli-btn" disabled={!dirty} onClick={close}>
            {t('common.cancel')}
          </button>
          <button
            type="button"
            className="vli-btn vli-btn--primary"
            data-testid="sensor-save"
            disabled={!dirty || !addressValid || !edit.address}
            onClick={() => void save()}
          >
            {edit.pending && !sensor ? t('sensor.create') : t('common.validate')}
          </button>
        </ActionFooter>
      ) : null}
    </div>
  );
}
