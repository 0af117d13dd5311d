// The assistant's card: the home view with the eight topics, and one view per topic with its
// numbered steps, their actions and the pages of the web site.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import {
  AlertTriangleIcon,
  AssistantIcon,
  BaseboardIcon,
  BookOpenIcon,
  CheckIcon,
  ChevronLeftIcon,
  ChevronRightIcon,
  CloseIcon,
  LocomotiveIcon,
  PlayIcon,
  PlugIcon,
  SwitchIcon,
  TrackIcon,
  TrainIcon,
  TravelIcon,
  TreesIcon,
  type IconProps,
} from '../../kit/icons';
import type { TopicId } from './facts';
import { itemDone, mayTick, topicOf, topicState, TOPICS, visibleItems, type AssistantItem, type AssistantTopic, type TopicStatus } from './topics';
import type { AssistantApi } from './useAssistant';

type Icon = (props: IconProps) => React.ReactNode;
const TOPIC_ICONS: Record<TopicId, Icon> = {
  frame: BaseboardIcon,
  tracks: TrackIcon,
  turnouts: SwitchIcon,
  rolling: LocomotiveIcon,
  manual: TrainIcon,
  auto: TravelIcon,
  scenery: TreesIcon,
  real: PlugIcon,
};

type T = ReturnType<typeof useTranslation>['t'];

export function statusText(state: TopicStatus | null, t: T): string {
  if (!state) return '';
  return state.parts.map((p) => (p.count === undefined ? t(`assistant.status.${p.key}`) : t(`assistant.status.${p.key}`, { count: p.count }))).join(' · ');
}

function Gauge({ label, done, total, t }: { label: string; done: number; total: number; t: T }) {
  return (
    <div className="assistant-gauge">
      <div className="assistant-gauge__label">
        <span>{label}</span>
        <span>{t('assistant.n_of_total', { n: done, total })}</span>
      </div>
      <div className="assistant-gauge__bar">
        <div className="assistant-gauge__fill" style={{ width: `${total > 0 ? (done * 100) / total : 0}%` }} />
      </div>
    </div>
  );
}

function TopicTile({ id, tone }: { id: TopicId; tone: TopicStatus['tone'] | undefined }) {
  const Icon = TOPIC_ICONS[id];
  return (
    <span className="assistant-tile" data-topic={id}>
      <Icon size={16} />
      {tone === 'done' ? (
        <span className="assistant-badge done">
          <CheckIcon size={10} />
        </span>
      ) : tone === 'todo' ? (
        <span className="assistant-badge todo">
          <AlertTriangleIcon size={10} />
        </span>
      ) : null}
    </span>
  );
}

export function AssistantPanel({ a, className }: { a: AssistantApi; className: string }) {
  const topic = a.topic ? topicOf(a.topic) : undefined;
  return (
    <div className={className} role="dialog" data-view={topic ? topic.id : 'home'} data-testid="assistant-card">
      {topic ? <TopicView a={a} topic={topic} /> : <HomeView a={a} />}
    </div>
  );
}

function HomeView({ a }: { a: AssistantApi }) {
  const { t } = useTranslation();
  const [resetting, setResetting] = useState<TopicId[] | null>(null);
  const states = TOPICS.map((topic) => ({ topic, state: topicState(topic, a.facts, a.checked) }));
  const done = states.filter((s) => s.state?.tone === 'done').length;
  return (
    <>
      <header className="assistant-card__header">
        <span className="assistant-avatar">
          <AssistantIcon size={18} />
        </span>
        <div className="assistant-card__hello">
          <strong>{t('assistant.hello')}</strong>
          <span>{t('assistant.hello_question')}</span>
        </div>
        <CloseButton a={a} />
      </header>
      {a.offer ? (
        <div className="assistant-offer" data-testid="assistant-offer">
          <p>{t(`assistant.offer.${a.offer.text.key}`, a.offer.text.params ?? {})}</p>
          <div className="assistant-actions">
            <button type="button" className="vli-btn vli-btn--primary" onClick={a.acceptOffer}>
              {t(`assistant.${a.offer.action}`)}
            </button>
            <button type="button" className="vli-btn" onClick={a.dismiss}>
              {t('assistant.no_thanks')}
            </button>
          </div>
        </div>
      ) : null}
      <div className="assistant-card__body">
        <Gauge label={t('assistant.topics_done')} done={done} total={TOPICS.length} t={t} />
        <ul className="assistant-topics">
          {states.map(({ topic, state }) => (
            <li key={topic.id}>
              {resetting ? (
                <label className="assistant-topic assistant-topic--check">
                  <input
                    type="checkbox"
                    checked={resetting.includes(topic.id)}
                    onChange={() => setResetting(resetting.includes(topic.id) ? resetting.filter((x) => x !== topic.id) : [...resetting, topic.id])}
                  />
                  <TopicTile id={topic.id} tone={state?.tone} />
                  <span className="assistant-topic__title">{t(`assistant.topic.${topic.id}.title`)}</span>
                </label>
              ) : (
                <button type="button" className="assistant-topic" data-testid={`assistant-topic-${topic.id}`} onClick={() => a.openTopic(topic.id)}>
                  <TopicTile id={topic.id} tone={state?.tone} />
                  <span className="assistant-topic__text">
                    <span className="assistant-topic__title">{t(`assistant.topic.${topic.id}.title`)}</span>
                    {state ? <span className="assistant-topic__status">{statusText(state, t)}</span> : null}
                  </span>
                  {a.suggested === topic.id ? (
                    <span className="assistant-suggested" data-testid="assistant-suggested">
                      {t('assistant.suggested')}
                    </span>
                  ) : null}
                  <ChevronRightIcon size={14} />
                </button>
              )}
            </li>
          ))}
        </ul>
      </div>
      <footer className="assistant-card__footer">
        {resetting ? (
          <div className="assistant-reset">
            <p>{t('assistant.reset_confirm')}</p>
            <div className="assistant-actions">
              <button type="button" className="vli-btn" onClick={() => setResetting(null)}>
                {t('common.cancel')}
              </button>
              <button
                type="button"
                className="vli-btn vli-btn--primary"
                disabled={resetting.length === 0}
                onClick={() => {
                  a.reset(TOPICS.map((x) => x.id).filter((id) => resetting.includes(id)));
                  setResetting(null);
                }}
              >
                {t('assistant.reset')}
              </button>
            </div>
          </div>
        ) : (
          <>
            <label className="assistant-switch">
              <input type="checkbox" role="switch" checked={!a.muted} onChange={(e) => a.setMuted(!e.currentTarget.checked)} />
              <span>{t('assistant.offers_toggle')}</span>
            </label>
            <button type="button" className="vli-btn vli-btn--ghost" title={t('assistant.reset_tt')} onClick={() => setResetting(TOPICS.map((x) => x.id))}>
              {t('assistant.reset')}
            </button>
          </>
        )}
      </footer>
    </>
  );
}

function CloseButton({ a }: { a: AssistantApi }) {
  const { t } = useTranslation();
  return (
    <button type="button" className="vli-icon-btn" aria-label={t('assistant.close')} title={t('assistant.close')} onClick={a.close}>
      <CloseIcon />
    </button>
  );
}

function ItemAction({ a, topic, item, primary }: { a: AssistantApi; topic: AssistantTopic; item: AssistantItem; primary: boolean }) {
  const { t } = useTranslation();
  const className = primary ? 'vli-btn vli-btn--primary' : 'vli-btn vli-btn--ghost';
  if (item.goto) {
    const target = item.goto;
    return (
      <button type="button" className={className} onClick={() => a.openTopic(target)}>
        {t('assistant.see_topic')}
      </button>
    );
  }
  if (item.needs?.(a.facts)) return null;
  if (item.task) {
    const task = item.task;
    return (
      <button type="button" className={className} data-testid={`assistant-task-${task}`} onClick={() => void a.doTask(task)}>
        {t('assistant.do_it')}
      </button>
    );
  }
  if (item.tour) {
    return (
      <button type="button" className={className} data-testid={`assistant-show-${topic.id}-${item.id}`} onClick={() => a.showMe(topic.id, item.id)}>
        {t('assistant.show_me')}
      </button>
    );
  }
  return null;
}

function TopicView({ a, topic }: { a: AssistantApi; topic: AssistantTopic }) {
  const { t } = useTranslation();
  const items = visibleItems(topic, a.facts);
  const done = items.filter((i) => itemDone(topic, i, a.facts, a.checked));
  const state = topicState(topic, a.facts, a.checked);
  const current = items.find((i) => !done.includes(i));
  const other = a.suggested && a.suggested !== topic.id ? a.suggested : null;
  return (
    <>
      <header className="assistant-card__header">
        <button type="button" className="vli-icon-btn" aria-label={t('assistant.back')} title={t('assistant.back')} onClick={() => a.openTopic(null)}>
          <ChevronLeftIcon />
        </button>
        <TopicTile id={topic.id} tone={state?.tone} />
        <strong className="assistant-card__title">{t(`assistant.topic.${topic.id}.title`)}</strong>
        <CloseButton a={a} />
      </header>
      <div className="assistant-card__body">
        <p className="assistant-intro">{t(`assistant.topic.${topic.id}.intro`)}</p>
        {items.length > 0 && !current ? (
          <div className="assistant-all-done">
            <p>{t('assistant.topic_done')}</p>
            {other ? (
              <p>
                {t('assistant.suggested_topic', { topic: t(`assistant.topic.${other}.title`) })}{' '}
                <button type="button" className="vli-btn vli-btn--ghost" onClick={() => a.openTopic(other)}>
                  {t('assistant.see_topic')}
                </button>
              </p>
            ) : null}
          </div>
        ) : (
          <Gauge label={t('assistant.steps_done')} done={done.length} total={items.length} t={t} />
        )}
        <ol className="assistant-items">
          {items.map((item, index) => {
            const isDone = done.includes(item);
            const ruleHolds = item.done?.(a.facts) === true;
            const tickable = mayTick(item) && !ruleHolds;
            const need = item.needs?.(a.facts) ?? null;
            const progress = item.progress?.(a.facts) ?? null;
            const isCurrent = item === current;
            const mark = isDone ? <CheckIcon size={12} /> : <span>{index + 1}</span>;
            return (
              <li key={item.id} className={isDone ? 'assistant-item done' : isCurrent ? 'assistant-item current' : 'assistant-item'} data-item={item.id}>
                {tickable ? (
                  <button
                    type="button"
                    className="assistant-mark"
                    title={t(isDone ? 'assistant.mark_todo' : 'assistant.mark_done')}
                    aria-label={t(isDone ? 'assistant.mark_todo' : 'assistant.mark_done')}
                    onClick={() => a.toggleCheck(topic.id, item.id)}
                  >
                    {mark}
                  </button>
                ) : (
                  <span className="assistant-mark">{mark}</span>
                )}
                <div className="assistant-item__body">
                  <span className="assistant-item__text">{t(`assistant.topic.${topic.id}.item.${item.id}`)}</span>
                  {!isDone && progress ? (
                    <span className="assistant-item__progress">{t(`assistant.progress.${progress.key}`, { count: progress.count, total: progress.total })}</span>
                  ) : null}
                  {!isDone && need ? (
                    need.topic ? (
                      <button type="button" className="assistant-need" onClick={() => a.openTopic(need.topic ?? null)}>
                        {`${t(`assistant.need.${need.key}`)} ›`}
                      </button>
                    ) : (
                      <span className="assistant-need">{t(`assistant.need.${need.key}`)}</span>
                    )
                  ) : null}
                  {isCurrent ? (
                    <div className="assistant-actions">
                      {state?.tone === 'todo' ? <span className="assistant-chip">{statusText(state, t)}</span> : null}
                      {tickable && !need ? (
                        <button type="button" className={hasAction(item, a) ? 'vli-btn' : 'vli-btn vli-btn--primary'} onClick={() => a.toggleCheck(topic.id, item.id)}>
                          {t('assistant.tick')}
                        </button>
                      ) : null}
                      <ItemAction a={a} topic={topic} item={item} primary />
                    </div>
                  ) : !isDone ? (
                    <ItemAction a={a} topic={topic} item={item} primary={false} />
                  ) : null}
                </div>
              </li>
            );
          })}
        </ol>
        <div className="assistant-links">
          <span className="assistant-links__title">{t('assistant.more')}</span>
          {topic.links.map((l) => (
            <button key={l.id} type="button" className="assistant-link" title={t(`assistant.link_kind.${l.kind}`)} data-link={l.id} onClick={() => void a.openLink(l)}>
              {l.kind === 'tutorial' ? <PlayIcon size={13} /> : <BookOpenIcon size={13} />}
              <span>{t(`assistant.link.${l.id}`)}</span>
            </button>
          ))}
        </div>
      </div>
    </>
  );
}

const hasAction = (item: AssistantItem, a: AssistantApi) => Boolean(item.goto || (!item.needs?.(a.facts) && (item.task || item.tour)));
