// The block inspector: a new block from two ends picked in the view, with its sensors if asked,
// or an existing block renamed, limited, redefined, force-cleared or deleted.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';

import { useDialog } from '../../kit/DialogProvider';
import { ActionFooter, Chip, EmptyNote, Field, InlineRow, PickGuide, Section, Segmented } from '../../kit/inspector';
import { SensorAddressEditor } from '../../kit/SensorAddressEditor';
import { defaultSensorAddress, type SensorAddress } from '../../kit/sensorAddress';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import { cancelPicking } from './picking';
import { readText, writeText } from '../../state/storage';
import {
  createBlockWithSensors,
  freshProgress,
  generatedSensors,
  sensorGeneration,
  type ActivePath,
  type PortReference,
  type SensorGeneration,
} from './blockRules';
import { SpeedLimitField, useSpeedLimit } from './fields';
import { limitText, speedUnits } from './speedLimit';

interface BlockEntity {
  id: number;
  name?: string;
  from?: PortReference;
  to?: PortReference;
  occupied?: boolean;
  reserved_by?: number | null;
}

const GENERATION_KEY = 'velmora-sensor-gen-type';

function storedGeneration(): SensorGeneration {
  try {
    return sensorGeneration(readText(GENERATION_KEY, 'quennet-sensor-gen-type'));
  } catch (failure) {
    console.error('Failed to load sensorGenType from localStorage:', failure);
    return 'none';
  }
}

function storeGeneration(value: SensorGeneration) {
  try {
    writeText(GENERATION_KEY, value);
  } catch (failure) {
    console.error('Failed to save sensorGenType to localStorage:', failure);
  }
}

type Catalogue = {
  tracks: Record<string, { definition: number; active_path_id?: number | null; flexible_data?: { length?: number } | null }>;
  paths: Record<string, { id: number; from_port: number; to_port: number; length: number }>;
  definitions: Record<string, { paths?: number[] }>;
  ports: Record<string, { label?: string }>;
};

function activePathOf(trackId: number, c: Catalogue): ActivePath | null {
  const track = c.tracks[String(trackId)];
  if (!track) return null;
  const pathIds = c.definitions[String(track.definition)]?.paths ?? [];
  const pathId = typeof track.active_path_id === 'number' && pathIds.includes(track.active_path_id) ? track.active_path_id : pathIds[0];
  const path = pathId === undefined ? undefined : c.paths[`${track.definition}_${pathId}`];
  if (!path) return null;
  return { pathId: path.id, fromPort: path.from_port, toPort: path.to_port, length: track.flexible_data?.length ?? path.length };
}

export function BlockInspector({ id, onClose }: { id: number | null; onClose: () => void }) {
  const { t } = useTranslation();
  const tr = t as unknown as Translate;
  const dialog = useDialog();
  const store = useEditStore();
  const edit = useEditState(
    useShallow((s) => ({
      appMode: s.appMode,
      creationMode: s.creationMode,
      first: s.blockCreationState as PortReference | null,
      pending: s.pendingBlockBoundaries as { from: PortReference; to: PortReference } | null,
      name: s.pendingBlockName,
      editingBlockId: s.editingBlockId,
      metadata: s.projectMetadata,
    })),
  );
  const mirror = useMirror(
    useShallow((m) => ({
      blocks: m.infra.blocks.entities as unknown as Record<string, BlockEntity>,
      sensors: m.infra.sensors.entities as unknown as Record<string, { id: number; block_id?: number | null; address?: { type?: unknown } }>,
      trains: m.trains.entities as unknown as Record<string, { name?: string }>,
      locomotives: m.locomotives.entities as unknown as Record<string, { name?: string }>,
      limits: m.infra.speedLimits as { blocks?: Record<string, number | null> } | undefined,
      tracks: m.infra.tracks.entities,
      paths: m.infra.paths,
      definitions: m.infra.definitions,
      ports: m.infra.ports,
    })),
  );
  const block = id === null ? undefined : mirror.blocks[String(id)];
  const editing = edit.appMode === 'Edit';
  const units = speedUnits(edit.metadata);
  const limit = useSpeedLimit(limitText(block ? mirror.limits?.blocks?.[String(block.id)] : null, units), units);
  const [generation, setGeneration] = useState<SensorGeneration>(storedGeneration);
  const newDefault = () => defaultSensorAddress(mirror.sensors as never);
  const [zone, setZone] = useState<{ address: SensorAddress | null; inverted: boolean }>(() => ({ address: newDefault(), inverted: false }));
  const [start, setStart] = useState<{ address: SensorAddress | null; inverted: boolean }>(() => ({ address: newDefault(), inverted: false }));
  const [end, setEnd] = useState<{ address: SensorAddress | null; inverted: boolean; set: boolean }>(() => ({ address: null, inverted: false, set: false }));
  const [valid, setValid] = useState({ zone: true, start: true, end: true });
  const [failure, setFailure] = useState<string | null>(null);
  const progress = useRef(freshProgress());
  const nameInput = useRef<HTMLInputElement>(null);

  // An existing block opens with its own name; a pick in the view brings its own.
  useEffect(() => {
    if (block && !store.getState().pendingBlockBoundaries) store.getState().actions.setPendingBlockName(block.name ?? '');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [block?.id, block?.name, store]);
  useEffect(() => {
    if (edit.pending) nameInput.current?.focus();
  }, [edit.pending]);

  const creating = edit.creationMode === 'block';
  const isNew = !block;
  const dirty = edit.pending !== null || (block !== undefined && edit.name !== (block.name ?? '')) || limit.state.dirty;
  useEffect(() => {
    store.getState().actions.setIsSelectionDirty(dirty);
  }, [dirty, store]);

  if (creating && !edit.pending) {
    const redefining = edit.editingBlockId !== null;
    return (
      <PickGuide
        title={redefining ? t('block.redefining') : t('block.creation_title')}
        text={edit.first ? t('block.click_end') : t('block.click_start')}
        step={edit.first ? 1 : 0}
        steps={2}
        stepLabel={t('common.step_of', { step: edit.first ? 2 : 1, count: 2 })}
        cancelLabel={redefining ? t('block.cancel_redefinition') : t('block.cancel_creation')}
        onCancel={() => void cancelPicking(store, 'block', redefining ? edit.editingBlockId : null)}
      />
    );
  }
  if (!block && !edit.pending) return <EmptyNote>{t('block.not_found')}</EmptyNote>;

  const catalogue = {
    tracks: mirror.tracks as never,
    paths: (mirror.paths ?? {}) as never,
    definitions: (mirror.definitions ?? {}) as never,
    ports: (mirror.ports ?? {}) as never,
  } as Catalogue;
  const endText = (end: PortReference | undefined) => {
    if (!end) return '—';
    const label = catalogue.ports[String(end.port)]?.label;
    return t('common.network.track_port', { track: end.track, port: label ?? end.port });
  };
  const from = edit.pending?.from ?? block?.from;
  const to = edit.pending?.to ?? block?.to;

  const stateChip = () => {
    if (!block) return null;
    if (block.occupied) return <Chip tone="danger">{t('block.state_occupied')}</Chip>;
    if (block.reserved_by !== null && block.reserved_by !== undefined) {
      const key = String(block.reserved_by);
      const name = mirror.trains[key]?.name || mirror.locomotives[key]?.name || `#${key}`;
      return <Chip tone="warning">{t('block.reserved_for', { name })}</Chip>;
    }
    return <Chip tone="success">{t('block.state_free')}</Chip>;
  };

  const forceClear = async () => {
    if (!block) return;
    const ok = await dialog.confirm({
      title: t('block.force_clear_dialog.title'),
      message: t('block.force_clear_dialog.message'),
      tone: 'warning',
      confirmLabel: t('block.force_clear_dialog.confirm'),
    });
    if (!ok) return;
    invoke('force_clear_block', { id: block.id }).catch((error: unknown) => console.error('Failed to force clear block:', error));
  };

  const sensorsValid =
    !isNew || generation === 'none' || (generation === 'continuous' ? valid.zone && zone.address !== null : valid.start && valid.end && start.address !== null && end.address !== null);
  const canSave = dirty && edit.name.trim() !== '' && limit.state.valid && sensorsValid;

  const close = () => {
    store.getState().actions.setIsSelectionDirty(false);
    onClose();
  };

  const save = async () => {
    setFailure(null);
    const name = edit.name.trim();
    try {
      if (edit.pending && block) {
        await invoke('update_block_boundaries', { id: block.id, from: edit.pending.from, to: edit.pending.to });
        if (name !== (block.name ?? '')) await invoke('update_block_name', { id: block.id, name });
      } else if (edit.pending) {
        const ends = { from: edit.pending.from, to: edit.pending.to, fromPath: activePathOf(edit.pending.from.track, catalogue), toPath: activePathOf(edit.pending.to.track, catalogue) };
        const sensors = generatedSensors(
          generation,
          ends,
          { zone: zone.address, start: start.address, end: end.address },
          { zone: zone.inverted, start: start.inverted, end: end.inverted },
        );
        await createBlockWithSensors(invoke, { name, from: ends.from, to: ends.to, sensors }, progress.current);
      } else if (block && name !== (block.name ?? '')) {
        await invoke('update_block_name', { id: block.id, name });
      }
      if (block && limit.state.dirty) await invoke('set_block_speed_limit', { id: block.id, speed: limit.state.speed });
      close();
    } catch (error) {
      console.error('Failed to save block:', error);
      setFailure(errorText(error, tr));
    }
  };

  const remove = async () => {
    if (!block) return;
    if (!(await dialog.confirmDelete(t('block.delete_title', { name: block.name ?? '' })))) return;
    try {
      await invoke('delete_block', { id: block.id });
      close();
    } catch (error) {
      console.error('Failed to delete block:', error);
    }
  };

  const redefine = () => {
    if (!block) return;
    const { actions } = store.getState();
    actions.setEditingBlockId(block.id);
    void actions.setCreationMode('block').then(() => store.getState().actions.setBlockCreationState(null));
  };

  const chooseGeneration = (value: SensorGeneration) => {
    setGeneration(value);
    storeGeneration(value);
  };

  return (
    <div className="vli-form properties-form" data-testid="block-inspector">
      {block ? (
        <Section title={t('block.section_state')} storageKey="velmora-block-section-state">
          <InlineRow label={t('block.section_state')}>{stateChip()}</InlineRow>
          {!editing && block.occupied ? (
            <button type="button" className="vli-btn" onClick={() => void forceClear()}>
              {t('block.force_clear')}
            </button>
          ) : null}
        </Section>
      ) : null}
      <Section title={t('block.section_identity')} storageKey="velmora-block-section-identity">
        <Field label={t('block.name')}>
          <input
            ref={nameInput}
            type="text"
            value={edit.name}
            placeholder={t('block.name_placeholder')}
            disabled={!editing}
            data-testid="block-name"
            onChange={(event) => store.getState().actions.setPendingBlockName(event.target.value)}
          />
        </Field>
        {block ? (
          <SpeedLimitField
            inline
            label={t('speed_limit.label')}
            explanation={t('speed_limit.explain_block')}
            state={limit.state}
            units={units}
            onText={limit.setText}
            disabled={!editing}
            testId="block-speed-limit"
          />
        ) : null}
      </Section>
      <Section title={t('block.limits')} storageKey="velmora-block-section-limits">
        <InlineRow label={t('block.start_label')}>
          <span className="vli-readonly" data-testid="block-start">{endText(from)}</span>
        </InlineRow>
        <InlineRow label={t('block.end_label')}>
          <span className="vli-readonly" data-testid="block-end">{endText(to)}</span>
        </InlineRow>
        {editing && block && !edit.pending ? (
          <button type="button" className="vli-btn" onClick={redefine}>
            {t('block.redefine_limits')}
          </button>
        ) : null}
      </Section>
      {isNew && edit.pending ? (
        <Section title={t('sensor.associated_sensors')} storageKey="velmora-block-section-sensors" assist="block-sensors">
          <Field label={t('sensor.generate')} info={{ label: t('sensor.generate'), text: `${t('sensor.info_continuous')} ${t('sensor.info_points')}` }}>
            <Segmented
              options={[
                { value: 'none' as SensorGeneration, label: t('common.none'), testId: 'sensor-gen-none' },
                { value: 'continuous' as SensorGeneration, label: t('sensor.continuous'), testId: 'sensor-gen-continuous' },
                { value: 'points' as SensorGeneration, label: t('sensor.points'), testId: 'sensor-gen-points' },
              ]}
              value={generation}
              onChange={chooseGeneration}
              ariaLabel={t('sensor.generate')}
            />
          </Field>
          {generation === 'none' ? <div className="vli-hint">{t('sensor.info_none')}</div> : null}
          {generation === 'continuous' ? (
            <SensorAddressEditor
              address={zone.address}
              inverted={zone.inverted}
              onChangeAddress={(address) => setZone((z) => ({ ...z, address }))}
              onChangeInverted={(inverted) => setZone((z) => ({ ...z, inverted }))}
              onValidityChange={(ok) => setValid((v) => ({ ...v, zone: ok }))}
            />
          ) : null}
          {generation === 'points' ? (
            <>
              <h4 className="vli-subheading">{t('sensor.start_sensor')}</h4>
              <SensorAddressEditor
                address={start.address}
                inverted={start.inverted}
                onChangeAddress={(address) => {
                  setStart((s) => ({ ...s, address }));
                  setEnd((e) => (e.set ? e : { ...e, address }));
                }}
                onChangeInverted={(inverted) => setStart((s) => ({ ...s, inverted }))}
                onValidityChange={(ok) => setValid((v) => ({ ...v, start: ok }))}
              />
              <h4 className="vli-subheading">{t('sensor.end_sensor')}</h4>
              <SensorAddressEditor
                address={end.address}
                inverted={end.inverted}
                onChangeAddress={(address) => setEnd((e) => ({ ...e, address, set: true }))}
                onChangeInverted={(inverted) => setEnd((e) => ({ ...e, inverted }))}
                onValidityChange={(ok) => setValid((v) => ({ ...v, end: ok }))}
              />
            </>
          ) : null}
        </Section>
      ) : null}
      {failure ? <div className="vli-error properties-failure" role="alert">{failure}</div> : null}
      {editing ? (
        <ActionFooter
          {...(block && !edit.pending ? { onDelete: () => void remove(), deleteLabel: t('block.delete'), deleteTestId: 'block-delete' } : {})}
          dirty={dirty}
          dirtyLabel={t('common.unsaved_short')}
        >
          <button type="button" className="vli-btn" disabled={!dirty} onClick={close}>
            {t('common.cancel')}
          </button>
          <button type="button" className="vli-btn vli-btn--primary" data-testid="block-save" disabled={!canSave} onClick={() => void save()}>
            {block ? t('common.validate') : t('block.create_block')}
          </button>
        </ActionFooter>
      ) : null}
    </div>
  );
}
